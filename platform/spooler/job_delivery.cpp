#include "spooler/job_delivery.h"

#include "base/errno_error.h"
#include "base/print_cancel.h"
#include "base/unicode.h"
#include "spooler/job_lock.h"
#include "spooler/port_uri.h"
#include "spooler/port_writers.h"
#include "spooler/spool_database.h"
#include "winerror.h"

namespace qvx::spooler {

namespace {

bool Send(const std::u16string& portText, const SpooledJob& spooled, std::string* error) {
  std::string reason;
  const std::optional<PortUri> port = ParsePortUri(portText, &reason);
  bool sent = false;
  if (!port) {
    *error = reason;
  } else {
    switch (port->kind) {
      case PortKind::File:
        sent = SendToFile(port->path, spooled, &reason);
        break;
      case PortKind::Socket:
        sent = SendToSocket(port->host, port->port, spooled, &reason);
        break;
      case PortKind::Cups:
        sent = SendToCups(port->queue, spooled, &reason);
        break;
    }
  }
  if (!sent) *error = base::ToUtf8(portText) + ": " + reason;
  return sent;
}

void RemoveBytes(DWORD jobId) {
  std::error_code ec;
  std::filesystem::remove(JobBytesPath(jobId), ec);
}

// Printed, or in error with the reason; the bytes go with success.
DWORD RecordOutcome(JobRecord* job, bool sent, const std::string& error) {
  job->state = sent ? JobState::Printed : JobState::Error;
  job->error = base::FromUtf8(error);
  if (const DWORD updated = sent ? RecordPrintedJob(*job) : UpdateJob(*job); updated != ERROR_SUCCESS) return updated;
  if (!sent) return base::CancelRequested() ? ERROR_CANCELLED : ERROR_WRITE_FAULT;
  RemoveBytes(job->id);
  return ERROR_SUCCESS;
}

}  // namespace

std::filesystem::path JobBytesPath(DWORD jobId) { return SpoolFolder() / (std::to_string(jobId) + ".spl"); }

DWORD DeliverJob(JobRecord* job, base::OutputFile* output) {
  std::u16string port = job->outputFile.empty() ? std::u16string() : u"file:" + job->outputFile;
  if (port.empty()) {
    PrinterRecord printer;
    if (const DWORD found = FindPrinter(job->printer, &printer); found != ERROR_SUCCESS) return found;
    port = printer.port;
  }
  job->state = JobState::Printing;
  job->error.clear();
  if (const DWORD updated = UpdateJob(*job); updated != ERROR_SUCCESS) return updated;

  std::string error;
  const SpooledJob spooled{job->id, job->document, JobBytesPath(job->id), job->bytes};
  // A job with no bytes (its output went to a file, or was suppressed) has nothing for the port:
  // sending it would replace what a file port holds with nothing.
  bool sent = job->bytes == 0;
  if (!sent && output != nullptr) {
    // An output file names itself in its errors.
    sent = SendToOutput(*output, spooled, &error);
  } else if (!sent) {
    sent = Send(port, spooled, &error);
  }
  return RecordOutcome(job, sent, error);
}

DWORD CommitWrittenJob(JobRecord* job, base::OutputFile& output) {
  const int failed = output.Commit();
  if (failed == 0) return RecordOutcome(job, true, {});
  DeleteJobRecord(job->id);
  return base::ErrorFromErrno(failed);
}

void NoteInterruptedJob(JobRecord* job) {
  if (job->state != JobState::Spooling && job->state != JobState::Printing) return;
  const std::unique_ptr<JobLock> lock = JobLock::Take(job->id);
  if (lock == nullptr) return;  // its process is still at work
  // Bytes still spooling are a part of the job only; bytes being printed were all spooled.
  const bool whole = job->state == JobState::Printing;
  const std::u16string reason =
      whole ? u"interrupted: the program printing it ended before the printer took it all"
            : u"interrupted: the program printing it ended while spooling it; print the document again";
  if (InterruptJob(job->id, reason) != ERROR_SUCCESS) {
    FindJob(job->id, job);  // it ended meanwhile
    return;
  }
  if (!whole) RemoveBytes(job->id);
  job->state = JobState::Interrupted;
  job->error = reason;
}

bool CanResend(const JobRecord& job) {
  std::error_code ec;
  return (job.state == JobState::Error || job.state == JobState::Interrupted) &&
         std::filesystem::exists(JobBytesPath(job.id), ec);
}

}  // namespace qvx::spooler
