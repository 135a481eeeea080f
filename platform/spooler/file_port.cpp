// file: ports. The job's stream replaces what the file held, and never half-way: it is written to
// a temporary file beside the target and renamed over it, so a reader sees the old stream or the
// whole new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unicode.h"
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

bool CopyAll(int from, int to, const std::filesystem::path& target, std::string* error) {
  std::string buffer(kChunk, '\0');
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = SystemError("cannot read the spooled job", errno);
      return false;
    }
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        *error = SystemError("cannot write " + target.string(), errno);
        return false;
      }
      done += put;
    }
  }
}

}  // namespace

bool SendToFile(const std::string& path, const SpooledJob& job, std::string* error) {
  std::filesystem::path target(path);
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) target /= JobFileName(job);

  const int from = ::open(job.bytes.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) {
    *error = SystemError("cannot open the spooled job", errno);
    return false;
  }
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int to = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (to < 0) {
    *error = SystemError("cannot create a file beside " + target.string(), errno);
    ::close(from);
    return false;
  }
  bool sent = CopyAll(from, to, target, error);
  ::close(from);
  if (sent && ::fsync(to) != 0) {
    *error = SystemError("cannot write " + target.string(), errno);
    sent = false;
  }
  if (::close(to) != 0 && sent) {
    *error = SystemError("cannot write " + target.string(), errno);
    sent = false;
  }
  if (sent && ::rename(temporary.c_str(), target.c_str()) != 0) {
    *error = SystemError("cannot replace " + target.string(), errno);
    sent = false;
  }
  if (!sent) ::unlink(temporary.c_str());
  return sent;
}

}  // namespace qvx::spooler
