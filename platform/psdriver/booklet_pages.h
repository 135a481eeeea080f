// A booklet's page bodies, kept until the last page is known: the bytes go to an unnamed
// temporary file (the writer's is below the state root) and only each page's offset stays in
// memory, so a booklet of any length needs the same buffers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

class BookletPages {
 public:
  // The largest piece a page is handed back in.
  static constexpr size_t kPieceSize = 64 * 1024;

  // The file is made in directory.
  explicit BookletPages(const std::filesystem::path& directory);
  ~BookletPages();
  BookletPages(const BookletPages&) = delete;
  BookletPages& operator=(const BookletPages&) = delete;

  // Starts the next page's body; later bytes belong to it.
  void StartPage();
  void Write(std::string_view bytes);

  int PageCount() const { return static_cast<int>(starts_.size()); }
  // Hands page's body (1 is the first page) to write, piece by piece.
  void CopyPage(int page, const std::function<void(std::string_view)>& write);

  // False once the file could not be made, written or read back: the booklet is incomplete.
  bool Ok() const { return ok_; }

 private:
  std::FILE* file_ = nullptr;
  std::vector<char> piece_;  // one page piece on its way back
  std::vector<std::uint64_t> starts_;  // each page's first byte in the file
  std::uint64_t size_ = 0;
  bool ok_ = true;
  bool reading_ = false;  // the position is not at the end
};

}  // namespace qvx::psdriver
