// file: ports. The job's stream replaces what a regular file held, and never half-way (a reader
// sees the old stream or the whole new one); a device or FIFO is written into (base/output_file.h).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/output_file.h"
#include "base/unicode.h"
#include "spooler/delivery_progress.h"
#include "spooler/port_writers.h"

namespace qvx::spooler {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kLongestDocumentPart = 100;

std::string SystemError(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A file name from the job: its id, then its document name with everything but letters, digits,
// '.', '-' and '_' replaced, so no name can climb out of the folder or hide itself.
std::string JobFileName(const SpooledJob& job) {
  std::string name = std::to_string(job.id);
  std::string document;
  for (const char c : base::ToUtf8(job.document)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    document += plain ? c : '_';
    if (document.size() == kLongestDocumentPart) break;
  }
  if (!document.empty()) name += "-" + document;
  return name + ".prn";
}

bool CopyAll(int from, base::OutputFile& to, const SpooledJob& job, std::string* error) {
  std::string buffer(kChunk, '\0');
  for (uint64_t sent = 0;; ReportSent(job.id, sent, job.size)) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = SystemError("cannot read the spooled job", errno);
      return false;
    }
    if (got == 0) return true;
    if (const int failed = to.Write(buffer.data(), size_t(got)); failed != 0) {
      *error = base::OutputFileError(to.target(), failed);
      return false;
    }
    sent += uint64_t(got);
  }
}

}  // namespace

bool SendToOutput(base::OutputFile& output, const SpooledJob& job, std::string* error) {
  const int from = ::open(job.bytes.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    *error = SystemError("cannot open the spooled job", errno);
    return false;
  }
  bool sent = CopyAll(from, output, job, error);
  ::close(from);
  if (const int failed = sent ? output.Commit() : 0; failed != 0) {
    *error = base::OutputFileError(output.target(), failed);
    sent = false;
  }
  return sent;
}

bool SendToFile(const std::string& path, const SpooledJob& job, std::string* error) {
  std::filesystem::path target(path);
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) target /= JobFileName(job);
  int failed = 0;
  const std::unique_ptr<base::OutputFile> output = base::OutputFile::Open(target, &failed);
  if (output == nullptr) {
    *error = base::OutputFileError(target, failed);
    return false;
  }
  return SendToOutput(*output, job, error);
}

}  // namespace qvx::spooler
