// Plain text documents, on which the watermark tests print: form feeds start pages, long lines
// wrap at the page's width, which follows the orientation, the text keeps half-inch margins, and
// text in any script prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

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

TEST_F(PrintTextDocument, WideCharactersWrapWithinTheRightMargin) {
  // 60 ideographs of 10 points take two columns of 6 points each: 45 to a row of 90 columns.
  std::string line;
  for (int i = 0; i < 60; ++i) line += "\xe4\xb8\xad";
  const Page page = PrintText("wide", line + "\n").at(0);
  EXPECT_EQ(2, TextRows(page));
  const qvx::test::InkBox ink = qvx::test::BoxWhere(page, IsDark);
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(ink.right, page.width() - 36);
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

TEST_F(PrintTextDocument, TextInAnyScriptPrintsItsGlyphsInVisualOrder) {
  // Each page with a line, for the pairs below. U+0378 is no character, so no face has it: its
  // page shows the text face's empty boxes.
  const std::vector<std::string> lines = {
      "\u2713 \u2717 \u2605 \u2606",               // 0: check marks and stars
      "\u0378 \u0378 \u0378 \u0378",               // 1: four boxes
      "\u0645\u0631\u062d\u0628\u0627",          // 2: Arabic
      "\u0378\u0378\u0378\u0378\u0378",          // 3: five boxes
      "\u4e2d\u6587\u6253\u5370",                 // 4: Chinese
      "\u0378\u0378\u0378\u0378",                 // 5: four boxes
      "\u05e9\u05dc\u05d5\u05dd 12",              // 6: Hebrew and a number
      "\u202d12 \u05dd\u05d5\u05dc\u05e9\u202c",  // 7: the same in its visual order, held by an override
      "\u0628\u0628\u0628",                       // 8: three beh, which join
      "\u202d\ufe90\ufe92\ufe91\u202c",           // 9: their joined forms, from the right
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\n\f";
  const std::vector<Page> pages = PrintText("scripts", text);
  ASSERT_EQ(lines.size(), pages.size());
  for (const auto& [name, page, boxes] : {std::tuple{"symbols", 0, 1}, {"Arabic", 2, 3}, {"Chinese", 4, 5}}) {
    const int ink = pages[page].Count(0, 0, pages[page].width(), pages[page].height(), qvx::test::IsInk);
    EXPECT_GT(ink, 20) << name;
    EXPECT_GT(qvx::test::InkDifference(pages[page], pages[boxes]), ink / 3) << name << " printed as empty boxes";
  }
  for (const auto& [name, page, visual] : {std::tuple{"Hebrew", 6, 7}, {"Arabic", 8, 9}})
    EXPECT_EQ(qvx::test::InkDifference(pages[page], pages[visual]), 0) << name << " not in its visual order";
}

}  // namespace
