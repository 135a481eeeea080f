#include "spooler/job_delivery.h"

#include "base/unicode.h"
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

}  // namespace

std::filesystem::path JobBytesPath(DWORD jobId) { return SpoolFolder() / (std::to_string(jobId) + ".spl"); }

DWORD DeliverJob(JobRecord* job) {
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
  // A job with no bytes (its output went to a file, or was suppressed) has nothing for the port:
  // sending it would replace what a file port holds with nothing.
  const bool sent = job->bytes == 0 || Send(port, SpooledJob{job->id, job->document, JobBytesPath(job->id)}, &error);
  job->state = sent ? JobState::Printed : JobState::Error;
  job->error = base::FromUtf8(error);
  if (const DWORD updated = sent ? RecordPrintedJob(*job) : UpdateJob(*job); updated != ERROR_SUCCESS) return updated;
  if (!sent) return ERROR_WRITE_FAULT;
  std::error_code ec;
  std::filesystem::remove(JobBytesPath(job->id), ec);
  return ERROR_SUCCESS;
}

}  // namespace qvx::spooler
