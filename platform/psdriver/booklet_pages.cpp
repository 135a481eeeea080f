/*
 * Appends page bodies one after another to a single temporary file and finds each again by its
 * offset. StartPage marks the current end as the next page's start, Write appends there, and
 * CopyPage seeks back and streams a page out. The first failure clears ok_, after which Write and
 * CopyPage do nothing.
 */
#include "psdriver/booklet_pages.h"

#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace qvx::psdriver {
namespace {

// Unlinked as soon as it is open, so nothing is left behind by a job that never ends.
std::FILE* OpenUnnamedFile(const std::filesystem::path& directory) {
  std::string path = (directory / "booklet-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) return nullptr;
  unlink(path.c_str());
  std::FILE* file = fdopen(fd, "w+b");
  // The stream owns the descriptor only once fdopen succeeds; until then it must be closed by
  // hand.
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

BookletPages::BookletPages(const std::filesystem::path& directory)
    : file_(OpenUnnamedFile(directory)), ok_(file_ != nullptr) {}

BookletPages::~BookletPages() {
  if (file_ != nullptr) std::fclose(file_);
}

void BookletPages::StartPage() { starts_.push_back(size_); }

void BookletPages::Write(std::string_view bytes) {
  if (!ok_ || bytes.empty()) return;
  // Reading a page back moved the position; bodies are only ever appended.
  if (reading_ && fseeko(file_, static_cast<off_t>(size_), SEEK_SET) != 0) {
    ok_ = false;
    return;
  }
  reading_ = false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    ok_ = false;
    return;
  }
  size_ += bytes.size();
}

void BookletPages::CopyPage(int page, const std::function<void(std::string_view)>& write) {
  if (!ok_ || page < 1 || page > PageCount()) return;
  // With starts 0 and 500 and size_ 800, page 1 is bytes 0 to 499 and page 2, the last, runs to
  // size_.
  const std::uint64_t start = starts_[static_cast<size_t>(page - 1)];
  const std::uint64_t end = page < PageCount() ? starts_[static_cast<size_t>(page)] : size_;
  reading_ = true;
  if (std::fflush(file_) != 0 || fseeko(file_, static_cast<off_t>(start), SEEK_SET) != 0) {
    ok_ = false;
    return;
  }
  piece_.resize(kPieceSize);
  // A body of 150000 bytes goes out as 65536, 65536 and 18928.
  for (std::uint64_t left = end - start; left > 0;) {
    const size_t take = static_cast<size_t>(std::min<std::uint64_t>(left, kPieceSize));
    if (std::fread(piece_.data(), 1, take, file_) != take) {
      ok_ = false;
      return;
    }
    write(std::string_view(piece_.data(), take));
    left -= take;
  }
}

}  // namespace qvx::psdriver
