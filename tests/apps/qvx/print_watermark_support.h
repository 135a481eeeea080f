// What the watermark and cover-page print tests share: a Demo printer in a fresh state root,
// qvx print into a job file, and the job's pages rendered by Ghostscript as pixels to look at.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ghostscript.h"
#include "qvx_run_support.h"

namespace qvx::test {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct InkBox {
  int left, top, right, bottom;  // inclusive; right < left when nothing matched
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// One rendered page.
class Page {
 public:
  Page(int width, int height, std::vector<uint8_t> pixels);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb At(int x, int y) const;
  // Pixels in [left, right) x [top, bottom) that satisfy the test.
  template <typename Test>
  int Count(int left, int top, int right, int bottom, Test test) const {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += test(At(x, y)) ? 1 : 0;
    return count;
  }
  // The box around every pixel of exactly this colour.
  InkBox BoxOf(Rgb colour) const;
  bool operator==(const Page&) const = default;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// The box around every pixel that passes the test.
template <typename Test>
InkBox BoxWhere(const Page& page, Test test) {
  InkBox box{page.width(), page.height(), -1, -1};
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (!test(page.At(x, y))) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  return box;
}

inline bool IsDark(Rgb c) { return c.r < 100 && c.g < 100 && c.b < 100; }
inline bool IsInk(Rgb c) { return c.r < 250 || c.g < 250 || c.b < 250; }
inline constexpr Rgb kDraftGrey{205, 205, 205};

// A file's pages as Ghostscript renders them with the given options, as pictures in folder.
std::vector<Page> RenderWithGhostscript(const std::filesystem::path& file, const std::filesystem::path& folder, int dpi,
                                        const std::vector<std::string>& options);
// The pixels that are ink on one page and not on the other.
int InkDifference(const Page& a, const Page& b);

class PrintTest {
 public:
  // Installs the bundled Demo printer as "Demo" in a fresh state root.
  PrintTest();
  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return temp_ / name; }

  // qvx print -P Demo -o <job> args...; the run's result.
  RunResult Print(const std::string& job, const std::vector<std::string>& args);
  // The job's pages at dpi (letter at 50 dpi: 425 by 550).
  std::vector<Page> Render(const std::string& job, int dpi = 50);
  // A text document of the given pages (form feeds between them).
  std::string TextDocument(const std::string& name, const std::vector<std::string>& pages);

 private:
  TempDir temp_;
};

}  // namespace qvx::test
