/*
 * Reads a whole file into a string and replaces one atomically, straight on POSIX descriptors.
 * Neither function reports an error: a file that cannot be opened reads as empty, and a failed
 * replacement leaves the old file in place.
 */
#include "base/cache_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::base {

std::string ReadCacheFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t read = 0;
    while (read < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + read, bytes.size() - read);
      if (n <= 0) break;
      read += static_cast<size_t>(n);
    }
    // Drops the zero-filled tail when a read stops short of the size fstat gave: 100 bytes
    // expected and 60 read leaves 60.
    bytes.resize(read);
  }
  ::close(fd);
  return bytes;
}

void ReplaceCacheFile(const std::filesystem::path& file, std::string_view bytes) {
  // The temporary sits beside the target because rename cannot cross file systems.
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || written != bytes.size() || ::rename(temporary.c_str(), file.c_str()) != 0)
    ::unlink(temporary.c_str());
}

}  // namespace qvx::base
