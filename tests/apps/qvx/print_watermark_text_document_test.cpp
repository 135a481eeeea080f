// Plain text documents, on which the watermark tests print: form feeds start pages, long lines
// wrap at the page's width, which follows the orientation, and the text keeps half-inch margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::IsDark;
using qvx::test::Page;
using qvx::test::PrintTest;

// The lines of text on a sheet: runs of pixel rows (or, for a landscape page, which runs up the
// sheet, pixel columns) with dark ink, told apart by blank ones.
int TextRows(const Page& page, bool landscape = false) {
  int rows = 0;
  bool inRow = false;
  const int extent = landscape ? page.width() : page.height();
  for (int i = 0; i < extent; ++i) {
    const bool dark = landscape ? page.Count(i, 0, i + 1, page.height(), IsDark) > 0
                                : page.Count(0, i, page.width(), i + 1, IsDark) > 0;
    if (dark && !inRow) ++rows;
    inRow = dark;
  }
  return rows;
}

class PrintTextDocument : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  }
  std::vector<Page> PrintText(const std::string& job, const std::string& text, std::vector<std::string> args = {}) {
    qvx::test::WriteFile(*this / (job + ".txt"), text);
    args.push_back((*this / (job + ".txt")).string());
    const qvx::test::RunResult run = Print(job + ".prn", args);
    EXPECT_EQ(0, run.status) << run.err;
    return Render(job + ".prn", 72);
  }
};

TEST_F(PrintTextDocument, FormFeedsStartPages) {
  const std::vector<Page> pages = PrintText("pages", "first page\nstill the first\fsecond page\n\fthird\n");
  ASSERT_EQ(3u, pages.size());
  EXPECT_EQ(2, TextRows(pages[0]));
  EXPECT_EQ(1, TextRows(pages[1]));
  EXPECT_EQ(1, TextRows(pages[2]));
}

TEST_F(PrintTextDocument, LongLinesWrapAtTheWidthOfThePage) {
  // 10-point capitals are 6 points wide: 90 fit across 7.5 inches of a portrait page, 120 across
  // the 10 inches of a landscape one.
  const std::string line = std::string(100, 'H') + "\n";
  EXPECT_EQ(2, TextRows(PrintText("portrait", line).at(0)));
  const Page landscape = PrintText("landscape", line, {"--orientation", "landscape"}).at(0);
  EXPECT_EQ(1, TextRows(landscape, true));
  EXPECT_EQ(2, TextRows(PrintText("turned", line + line, {"--orientation", "landscape"}).at(0), true));
}

TEST_F(PrintTextDocument, TextKeepsHalfInchMarginsAndTabsStopEveryEightColumns) {
  const Page page = PrintText("margins", "\tX\n").at(0);
  qvx::test::InkBox ink{page.width(), page.height(), -1, -1};
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (IsDark(page.At(x, y))) ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
                                        std::max(ink.bottom, y)};
  ASSERT_FALSE(ink.empty());
  // At 72 dpi: the margin is 36 pixels, the tab 8 columns of 6 points.
  EXPECT_NEAR(36 + 48, ink.left, 3);
  EXPECT_NEAR(36, ink.top, 4);
}

}  // namespace
