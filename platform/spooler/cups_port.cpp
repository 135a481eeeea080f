// cups: ports. The job is handed to the local CUPS server as a raw job through libcups, never
// through a shell, so neither the queue name nor the document name can become a command.
#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/print_cancel.h"
#include "base/unicode.h"
#include "spooler/port_writers.h"

namespace qvx::spooler {

namespace {

constexpr size_t kChunk = 64 * 1024;

std::string CupsError() {
  // libcups may have no message or an empty one, and the caller's error text should not end in
  // nothing.
  const char* message = cupsLastErrorString();
  return message != nullptr && *message != '\0' ? message : "no answer from the CUPS server";
}

// A connection to the CUPS server, closed with the send.
class CupsConnection {
 public:
  // Waits at most 10 seconds for the server. On failure http_ stays null, which the user of get()
  // must test.
  CupsConnection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr)) {}
  ~CupsConnection() {
    if (http_ != nullptr) httpClose(http_);
  }
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;
  http_t* get() const { return http_; }

 private:
  static constexpr int kConnectTimeoutMs = 10'000;
  http_t* http_;
};

// False only when the server says it has no such queue.
bool QueueExists(http_t* http, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                  ("/printers/" + queue).c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  // cupsDoRequest frees the request, so only the response is deleted here. The verdict comes from
  // cupsLastError; any other failure counts as "exists" and is left for the job's creation to
  // report.
  ippDelete(cupsDoRequest(http, request, "/"));
  return cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND;
}

}  // namespace

// Opens the file, connects, checks the queue, creates the job and then streams the document. Until
// the job exists, each failure closes the file and returns at once; after that, `sent` carries a
// failure down to the common clean-up at the end.
bool SendToCups(const std::string& queue, const SpooledJob& job, std::string* error) {
  const int bytes = ::open(job.bytes.c_str(), O_RDONLY | O_CLOEXEC);
  if (bytes < 0) {
    *error = std::string("cannot open the spooled job: ") + std::strerror(errno);
    return false;
  }
  const std::string title = base::ToUtf8(job.document);
  const CupsConnection connection;
  http_t* const http = connection.get();
  if (http == nullptr) {
    *error = std::string("the CUPS server (") + cupsServer() + (cupsServer()[0] == '/' ? "" : ":" + std::to_string(ippPort())) +
             ") is not running or cannot be reached: start it (systemctl start cups) or set CUPS_SERVER";
    ::close(bytes);
    return false;
  }
  if (!QueueExists(http, queue)) {
    *error = "the CUPS server has no queue named '" + queue + "' (lpstat -p lists its queues)";
    ::close(bytes);
    return false;
  }
  const int cupsJob = cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
  if (cupsJob == 0) {
    *error = "CUPS refused the job: " + CupsError();
    ::close(bytes);
    return false;
  }
  // HTTP_STATUS_CONTINUE means that the server is ready for data. The final 1 marks this as the
  // job's last document.
  bool sent = cupsStartDocument(http, queue.c_str(), cupsJob, title.c_str(), CUPS_FORMAT_RAW, 1) ==
              HTTP_STATUS_CONTINUE;
  if (!sent) *error = "CUPS refused the document: " + CupsError();
  std::string buffer(kChunk, '\0');
  while (sent) {
    // Asked before every chunk, so a cancellation is noticed after at most 65536 further bytes
    // have been handed over.
    if (base::CancelRequested()) {
      *error = "cancelled";
      sent = false;
      break;
    }
    const ssize_t got = ::read(bytes, buffer.data(), buffer.size());
    // A signal interrupted the read before any data came; the retry passes the cancellation check
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("cannot read the spooled job: ") + std::strerror(errno);
      sent = false;
    } else if (got == 0) {
      // The end of the file leaves `sent` true, which is what lets the document be finished below.
      break;
    } else if (cupsWriteRequestData(http, buffer.data(), size_t(got)) != HTTP_STATUS_CONTINUE) {
      *error = "sending to CUPS failed: " + CupsError();
      sent = false;
    }
  }
  ::close(bytes);
  // Finishing is tried only when everything was written, and it can still fail, so success is not
  // certain before this answer.
  if (sent && cupsFinishDocument(http, queue.c_str()) != IPP_STATUS_OK) {
    *error = "CUPS did not accept the document: " + CupsError();
    sent = false;
  }
  // The job already exists on the server at this point, so any failure must cancel it or it would
  // be left behind in the queue. *error was set where the failure happened and is not changed by
  // this call.
  if (!sent) cupsCancelJob2(http, queue.c_str(), cupsJob, 0);
  return sent;
}

}  // namespace qvx::spooler
