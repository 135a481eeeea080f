// cups: ports. The job is handed to the local CUPS server as a raw job through libcups, never
// through a shell, so neither the queue name nor the document name can become a command.
#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unicode.h"
#include "spooler/port_writers.h"

namespace qvx::spooler {

namespace {

constexpr size_t kChunk = 64 * 1024;

std::string CupsError() {
  const char* message = cupsLastErrorString();
  return message != nullptr && *message != '\0' ? message : "no answer from the CUPS server";
}

}  // namespace

bool SendToCups(const std::string& queue, const SpooledJob& job, std::string* error) {
  const int bytes = ::open(job.bytes.c_str(), O_RDONLY | O_CLOEXEC);
  if (bytes < 0) {
    *error = std::string("cannot open the spooled job: ") + std::strerror(errno);
    return false;
  }
  const std::string title = base::ToUtf8(job.document);
  const int cupsJob = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (cupsJob == 0) {
    *error = "CUPS refused the job: " + CupsError();
    ::close(bytes);
    return false;
  }
  bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), cupsJob, title.c_str(), CUPS_FORMAT_RAW, 1) ==
              HTTP_STATUS_CONTINUE;
  if (!sent) *error = "CUPS refused the document: " + CupsError();
  std::string buffer(kChunk, '\0');
  while (sent) {
    const ssize_t got = ::read(bytes, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("cannot read the spooled job: ") + std::strerror(errno);
      sent = false;
    } else if (got == 0) {
      break;
    } else if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), size_t(got)) != HTTP_STATUS_CONTINUE) {
      *error = "sending to CUPS failed: " + CupsError();
      sent = false;
    }
  }
  ::close(bytes);
  if (sent && cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) {
    *error = "CUPS did not accept the document: " + CupsError();
    sent = false;
  }
  if (!sent) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), cupsJob, 0);
  return sent;
}

}  // namespace qvx::spooler
