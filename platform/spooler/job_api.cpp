// Jobs: spooling a document through a printer handle, querying, listing, resending and deleting.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "base/errno_error.h"
#include "base/output_file.h"
#include "base/state_root.h"
#include "base/unicode.h"
#include "spooler/api_support.h"
#include "spooler/info_packer.h"
#include "spooler/job_delivery.h"
#include "spooler/job_lock.h"
#include "spooler/printer_handles.h"
#include "spooler/spool_records.h"
#include "qvx_platform.h"
#include "winspool.h"

namespace qvx::spooler {

namespace {

// Reported for every job; StartDocPrinterW does not look at the datatype the caller names.
constexpr char16_t kRawDatatype[] = u"RAW";

// An interrupted job carries the plain error bit as well, so a caller that does not know the extra
// bit still sees a failure.
DWORD StatusOf(const JobRecord& job) {
  switch (job.state) {
    case JobState::Interrupted:
      return JOB_STATUS_ERROR | QVX_JOB_STATUS_INTERRUPTED;
    case JobState::Spooling:
      return JOB_STATUS_SPOOLING;
    case JobState::Printing:
      return JOB_STATUS_PRINTING;
    case JobState::Printed:
      return JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
    case JobState::Error:
      return JOB_STATUS_ERROR;
  }
  return 0;
}

// Gives UTC, not local time. tm counts years from 1900 and months from 0, so tm_year 124 and
// tm_mon 0 become 2024 and 1. Milliseconds stay 0.
SYSTEMTIME SystemTimeOf(int64_t seconds) {
  const time_t time = time_t(seconds);
  tm parts{};
  gmtime_r(&time, &parts);
  SYSTEMTIME result{};
  result.wYear = WORD(parts.tm_year + 1900);
  result.wMonth = WORD(parts.tm_mon + 1);
  result.wDayOfWeek = WORD(parts.tm_wday);
  result.wDay = WORD(parts.tm_mday);
  result.wHour = WORD(parts.tm_hour);
  result.wMinute = WORD(parts.tm_min);
  result.wSecond = WORD(parts.tm_sec);
  return result;
}

// An empty name stands in when the lookup fails, so a job can still be listed. The size passed in
// counts the terminator.
std::u16string MachineName() {
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &size) ? std::u16string(name) : std::u16string();
}

// Fills the fields that JOB_INFO_1W and JOB_INFO_2W share by name. PackInfo runs it twice for each
// job, so it must ask the packer for the same strings both times.
template <class Info>
void FillJobCommon(InfoPacker& p, const JobRecord& job, DWORD position, Info& info) {
  info.JobId = job.id;
  info.pPrinterName = p.String(job.printer);
  info.pMachineName = p.String(MachineName());
  info.pUserName = p.String(job.owner);
  info.pDocument = p.String(job.document);
  info.pDatatype = p.String(kRawDatatype);
  info.pStatus = job.error.empty() ? nullptr : p.String(job.error);
  info.Status = StatusOf(job);
  info.Priority = 1;
  info.Position = position;
  info.TotalPages = job.pages;
  // Progress within a job is not recorded: the count is 0 until the job is printed, then all its
  // pages.
  info.PagesPrinted = job.state == JobState::Printed ? job.pages : 0;
  info.Submitted = SystemTimeOf(job.submitted);
}

// Members not set here or in FillJobCommon stay zero, because PackInfo clears the buffer before
// the real pass.
void FillJob2(InfoPacker& p, const JobRecord& job, const PrinterRecord& printer, DWORD position, JOB_INFO_2W& info) {
  FillJobCommon(p, job, position, info);
  info.pNotifyName = p.String(job.owner);
  info.pPrintProcessor = p.String(printer.printProcessor);
  info.pParameters = p.String(u"");
  info.pDriverName = p.String(printer.driver);
  info.Size = DWORD(job.bytes);
}

// Every job in the list must belong to `printer`, whose driver and print processor are copied into
// each level 2 entry. Positions run upward from firstPosition. An unknown level leaves the buffer
// and *pcbNeeded untouched.
BOOL PackJobs(const std::vector<JobRecord>& jobs, DWORD firstPosition, const PrinterRecord& printer, DWORD level,
              LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (level == 1)
    return PackInfo(sizeof(JOB_INFO_1W), jobs.size(),
                    Filling<JOB_INFO_1W>([&](InfoPacker& p, size_t i, JOB_INFO_1W& info) {
                      FillJobCommon(p, jobs[i], firstPosition + DWORD(i), info);
                    }),
                    buffer, cbBuf, pcbNeeded);
  if (level == 2)
    return PackInfo(sizeof(JOB_INFO_2W), jobs.size(),
                    Filling<JOB_INFO_2W>([&](InfoPacker& p, size_t i, JOB_INFO_2W& info) {
                      FillJob2(p, jobs[i], printer, firstPosition + DWORD(i), info);
                    }),
                    buffer, cbBuf, pcbNeeded);
  return Fail(ERROR_INVALID_LEVEL);
}

// The handle's printer and, when `jobId` is not 0, that job of the printer.
DWORD FindPrinterJob(const PrinterHandle& handle, DWORD jobId, PrinterRecord* printer, JobRecord* job) {
  if (const DWORD found = FindPrinter(handle.printer, printer); found != ERROR_SUCCESS) return found;
  if (jobId == 0) return ERROR_SUCCESS;
  if (const DWORD found = FindJob(jobId, job); found != ERROR_SUCCESS) return found;
  // Brings a job whose process has died up to date first, so callers report or act on
  // "interrupted" rather than a stale "spooling" or "printing".
  NoteInterruptedJob(job);
  // A job id alone is not enough: a job of another printer is refused, though *job has been filled
  // by then. Both names are folded so that spelling variants the fold treats as equal still match.
  return FoldSpoolName(job->printer) == FoldSpoolName(printer->name) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// The handle's open document, or null with ERROR_SPL_NO_STARTDOC set.
std::shared_ptr<PrinterHandle> FindDocumentHandle(HANDLE hPrinter) {
  auto handle = FindHandle(hPrinter);
  if (handle != nullptr && !handle->document) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return handle;
}

// A write may take only part of the data, so the loop moves on by what was taken: 10 bytes with 4
// accepted leaves 6 for the next round. On failure errno is left for the caller to translate.
bool WriteAll(int fd, const BYTE* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    data += put;
    size -= size_t(put);
  }
  return true;
}

// The result is ignored on purpose: a job written straight to its output file has no spool file,
// and removing a missing file is no error here.
void RemoveJobBytes(DWORD jobId) {
  std::error_code ec;
  std::filesystem::remove(JobBytesPath(jobId), ec);
}

// Opens the job's output file. A file that is replaced whole takes the job's bytes as they come,
// so they are written once; a device or FIFO gets them after spooling, so that a failed write
// keeps the job for a resend.
DWORD OpenOutput(const JobRecord& job, OpenDocument* document) {
  int error = 0;
  std::unique_ptr<qvx::base::OutputFile> output = qvx::base::OutputFile::Open(qvx::base::ToUtf8(job.outputFile), &error);
  if (output == nullptr) return qvx::base::ErrorFromErrno(error);
  document->output = std::move(output);
  return ERROR_SUCCESS;
}

// Decides between the two ways a document travels. StartDocPrinterW opens a spool file only when
// this is false, and WritePrinter and EndDocPrinter ask again, so the answer must not change while
// the document is open.
bool WritesDirectly(const OpenDocument& document) { return document.output != nullptr && document.output->replaces(); }

// Truncation drops anything an earlier file of the same name held. The mode lets only the owning
// user read the document.
DWORD OpenSpoolFile(DWORD jobId, OpenDocument* document) {
  document->fd = ::open(JobBytesPath(jobId).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  return document->fd < 0 ? qvx::base::ErrorFromErrno(errno) : DWORD(ERROR_SUCCESS);
}

// Makes the job's whole spool file durable and closes it.
DWORD CloseSpoolFile(const OpenDocument& document) {
  // errno from fsync is saved at once because close may overwrite it. The descriptor is closed in
  // either case, and a failed fsync is reported ahead of a failed close.
  const bool kept = ::fsync(document.fd) == 0;
  const int error = errno;
  if (::close(document.fd) != 0 || !kept) return qvx::base::ErrorFromErrno(kept ? errno : error);
  return ERROR_SUCCESS;
}

}  // namespace

}  // namespace qvx::spooler

using namespace qvx::spooler;

// Returns the new job's id, or 0 on failure. The output file is opened before the job is recorded,
// so a path that cannot be opened leaves no job behind. The handle receives the document last, so
// after any failure it has none and can start another.
extern "C" DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return 0;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (pDocInfo == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // One document per handle at a time; EndDocPrinter or AbortPrinter frees it for the next.
  if (handle->document) return Fail(ERROR_INVALID_PRINTER_STATE);
  const auto& info = *reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  PrinterRecord printer;
  if (const DWORD found = FindPrinter(handle->printer, &printer); found != ERROR_SUCCESS) return Fail(found);
  JobRecord job;
  job.printer = printer.name;
  job.document = View(info.pDocName);
  job.owner = qvx::base::FromUtf8(qvx::base::CurrentUserName());
  if (!View(info.pOutputFile).empty()) {
    std::error_code ec;
    // The path is fixed now because a resend may run in a process with another current directory.
    // From /work/in, "../a.prn" is stored as /work/a.prn.
    const auto absolute = std::filesystem::absolute(qvx::base::ToUtf8(View(info.pOutputFile)), ec);
    if (ec) return Fail(ERROR_INVALID_PARAMETER);
    job.outputFile = qvx::base::FromUtf8(absolute.lexically_normal().string());
  }
  job.submitted = int64_t(std::time(nullptr));
  OpenDocument document;
  if (!job.outputFile.empty()) {
    if (const DWORD opened = OpenOutput(job, &document); opened != ERROR_SUCCESS) return Fail(opened);
  }
  // The lock is the job's before anyone can see the job, so it is never taken for abandoned.
  const DWORD inserted = InsertJob(&job, [&](DWORD id) {
    // The lock file is named after the job id, which is known only inside InsertJob, hence the
    // callback.
    std::shared_ptr<JobLock> lock = JobLock::Take(id);
    if (lock == nullptr) return DWORD(ERROR_CANTWRITE);
    document.lock = std::move(lock);
    return DWORD(ERROR_SUCCESS);
  });
  if (inserted != ERROR_SUCCESS) return Fail(inserted);
  document.jobId = job.id;
  if (!WritesDirectly(document)) {
    if (const DWORD opened = OpenSpoolFile(job.id, &document); opened != ERROR_SUCCESS) {
      // Without a spool file the job could never be sent, so its record goes too.
      DeleteJobRecord(job.id);
      return Fail(opened);
    }
  }
  handle->document = std::move(document);
  return job.id;
}

// Only marks a page as open. Counting happens when it ends, so two starts followed by one end make
// one page.
extern "C" BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  const auto handle = FindDocumentHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  handle->document->inPage = true;
  return TRUE;
}

// Ending a page that was never started succeeds but counts nothing.
extern "C" BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  const auto handle = FindDocumentHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  if (handle->document->inPage) ++handle->document->pages;
  handle->document->inPage = false;
  return TRUE;
}

// Appends to the output file or the spool file, whichever StartDocPrinterW chose. An open page is
// not required. *pcWritten stays 0 when the write fails, and a null buffer is accepted only with a
// length of 0.
extern "C" BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const auto handle = FindDocumentHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  if (pcWritten == nullptr || (pBuf == nullptr && cbBuf != 0)) return Fail(ERROR_INVALID_PARAMETER);
  *pcWritten = 0;
  OpenDocument& document = *handle->document;
  if (WritesDirectly(document)) {
    if (const int error = document.output->Write(pBuf, cbBuf); error != 0) return Fail(qvx::base::ErrorFromErrno(error));
  } else if (!WriteAll(document.fd, static_cast<const BYTE*>(pBuf), cbBuf)) {
    return Fail(qvx::base::ErrorFromErrno(errno));
  }
  // DeliverJob relies on this total: a spooled job with 0 bytes is marked printed without touching
  // its port.
  handle->document->bytes += cbBuf;
  *pcWritten = cbBuf;
  return TRUE;
}

// Finishes the document and delivers it before returning, so the result is that of the delivery. A
// directly written file is committed; otherwise the spool file is flushed to disk, closed and then
// sent to the open device or the printer's port.
extern "C" BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  const auto handle = FindDocumentHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  // Taken off the handle first, so the handle can start a new document however this one ends. The
  // local copy also keeps the job's lock until the function returns, which covers delivery and
  // clean-up. The reset is needed because a moved-from optional still counts as holding a value.
  const OpenDocument document = std::move(*handle->document);
  handle->document.reset();
  JobRecord job;
  if (const DWORD found = FindJob(document.jobId, &job); found != ERROR_SUCCESS) return Fail(found);
  job.bytes = document.bytes;
  // A page still open counts as finished: two ended pages and one open make 3.
  job.pages = document.pages + (document.inPage ? 1 : 0);
  DWORD delivered;
  if (WritesDirectly(document)) {
    delivered = CommitWrittenJob(&job, *document.output);
  } else if (const DWORD closed = CloseSpoolFile(document); closed != ERROR_SUCCESS) {
    // Bytes that may not have reached the disk whole are not kept for a resend.
    RemoveJobBytes(job.id);
    DeleteJobRecord(job.id);
    return Fail(closed);
  } else {
    delivered = DeliverJob(&job, document.output.get());
  }
  // A job stopped by a cancel request ends without a trace, as an aborted one does.
  if (delivered == ERROR_CANCELLED) {
    RemoveJobBytes(job.id);
    DeleteJobRecord(job.id);
  }
  return delivered == ERROR_SUCCESS ? TRUE : Fail(delivered);
}

// Drops the document without sending it. An output file is let go without Commit, and the
// descriptor is closed only if a spool file was opened. The lock is held until return, and the
// result depends only on deleting the record.
extern "C" BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  const auto handle = FindDocumentHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  const OpenDocument document = std::move(*handle->document);
  handle->document.reset();
  if (document.fd >= 0) ::close(document.fd);
  RemoveJobBytes(document.jobId);
  const DWORD deleted = DeleteJobRecord(document.jobId);
  return deleted == ERROR_SUCCESS ? TRUE : Fail(deleted);
}

extern "C" BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  // Id 0 must be refused here, since FindPrinterJob reads it as "no job wanted" and would succeed
  // with an empty record.
  if (pcbNeeded == nullptr || JobId == 0) return Fail(ERROR_INVALID_PARAMETER);
  PrinterRecord printer;
  JobRecord job;
  if (const DWORD found = FindPrinterJob(*handle, JobId, &printer, &job); found != ERROR_SUCCESS) return Fail(found);
  DWORD before = 0;
  // Position counts from 1: three jobs ahead give 4. If they cannot be counted the job is reported
  // as first rather than the query failing.
  if (CountJobsBefore(printer.name, JobId, &before) != ERROR_SUCCESS) before = 0;
  return PackJobs({job}, before + 1, printer, Level, pJob, cbBuf, pcbNeeded);
}

extern "C" BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                                 LPDWORD pcbNeeded, LPDWORD pcReturned) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  if (pcbNeeded == nullptr || pcReturned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  *pcReturned = 0;
  PrinterRecord printer;
  JobRecord unused;
  if (const DWORD found = FindPrinterJob(*handle, 0, &printer, &unused); found != ERROR_SUCCESS) return Fail(found);
  std::vector<JobRecord> jobs;
  if (const DWORD listed = ListJobs(printer.name, &jobs); listed != ERROR_SUCCESS) return Fail(listed);
  // Done before packing, so the size pass and the fill pass see the same states and error texts.
  for (JobRecord& job : jobs) NoteInterruptedJob(&job);
  // FirstJob is a position in the queue, from 0.
  jobs.erase(jobs.begin(), jobs.begin() + std::min<size_t>(FirstJob, jobs.size()));
  // With 5 jobs, FirstJob 3 and NoJobs 10, two remain and get positions 4 and 5. A FirstJob past
  // the end gives an empty list.
  if (jobs.size() > NoJobs) jobs.resize(NoJobs);
  const BOOL packed = PackJobs(jobs, FirstJob + 1, printer, Level, pJob, cbBuf, pcbNeeded);
  // Stays 0 when the buffer is too small, even though *pcbNeeded is then set.
  if (packed) *pcReturned = DWORD(jobs.size());
  return packed;
}

extern "C" BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  // Only commands: changing a job's fields through a level is not offered.
  if (Level != 0 || pJob != nullptr) return Fail(ERROR_INVALID_LEVEL);
  PrinterRecord printer;
  JobRecord job;
  if (const DWORD found = FindPrinterJob(*handle, JobId, &printer, &job); found != ERROR_SUCCESS) return Fail(found);
  // A job under way belongs to the process at work on it until that process ends.
  const std::unique_ptr<JobLock> lock = JobLock::Take(job.id);
  // The lock belongs to the open file, not the process, so a document still open in this same
  // process is refused too. Once taken, it is held through the whole command.
  if (lock == nullptr) return Fail(ERROR_INVALID_PRINTER_STATE);
  switch (Command) {
    case JOB_CONTROL_RESTART: {
      // A printed job's bytes are gone; only a job whose port failed, or whose process ended
      // after spooling it, still has them.
      if (!CanResend(job)) return Fail(ERROR_INVALID_PRINTER_STATE);
      // No open output is passed, so the destination is opened anew from the job's stored output
      // file or its printer's port. Unlike in EndDocPrinter, a cancelled resend keeps the job and
      // its bytes.
      const DWORD delivered = DeliverJob(&job);
      return delivered == ERROR_SUCCESS ? TRUE : Fail(delivered);
    }
    case JOB_CONTROL_DELETE:
    case JOB_CONTROL_CANCEL: {
      RemoveJobBytes(job.id);
      const DWORD deleted = DeleteJobRecord(job.id);
      return deleted == ERROR_SUCCESS ? TRUE : Fail(deleted);
    }
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

// Sizes are in characters and include the terminator: "/tmp/a.prn" needs 11. A job without an
// output file yields an empty string and needs 1, so a call with no buffer always ends in
// ERROR_INSUFFICIENT_BUFFER before pBuf is touched.
extern "C" BOOL WINAPI QvxGetJobOutputFile(HANDLE hPrinter, DWORD JobId, LPWSTR pBuf, DWORD cchBuf,
                                           LPDWORD pcchNeeded) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  if (pcchNeeded == nullptr || (pBuf == nullptr && cchBuf != 0)) return Fail(ERROR_INVALID_PARAMETER);
  PrinterRecord printer;
  JobRecord job;
  if (const DWORD found = FindPrinterJob(*handle, JobId, &printer, &job); found != ERROR_SUCCESS) return Fail(found);
  *pcchNeeded = DWORD(job.outputFile.size() + 1);
  if (cchBuf < *pcchNeeded) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(job.outputFile.begin(), job.outputFile.end(), pBuf);
  pBuf[job.outputFile.size()] = u'\0';
  return TRUE;
}
