/*
 * Checks how several pages share one sheet, first as plain arithmetic and then with a real
 * interpreter. The layout tests hand page and sheet sizes to ChooseNupLayout and CellOf and
 * compare turn, grid and cell. The job tests write numbered pages through PsWriter into a file,
 * run Ghostscript on it and compare the count of sheets it reports. Where Ghostscript is not
 * installed the job tests are skipped, and only the arithmetic is checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ghostscript.h"
#include "psdriver/nup_layout.h"
#include "psdriver/ps_writer.h"

namespace {

using qvx::psdriver::ChooseNupLayout;
using qvx::psdriver::PsJobSetup;
using qvx::psdriver::PsOutput;
using qvx::psdriver::PsWriter;

TEST(NupLayout, PicksTheTurnAndGridThatGiveTheLargestPages) {
  struct Case {
    int perSheet, angle, columns, rows;
  };
  // Two portrait pages stacked on an upright sheet scale by min(612/612, 396/792) = 0.5. Side by
  // side on the turned sheet they scale by min(396/612, 612/792) = 0.647, so the turn wins. Three
  // per sheet is expected to fall back to a single cell.
  const Case cases[] = {{2, 90, 2, 1}, {4, 0, 2, 2}, {6, 90, 3, 2}, {9, 0, 3, 3}, {16, 0, 4, 4}, {1, 0, 1, 1}, {3, 0, 1, 1}};
  for (const Case& c : cases) {
    const auto layout = ChooseNupLayout(c.perSheet, 612, 792, 612, 792);
    EXPECT_EQ(layout.angle, c.angle) << c.perSheet;
    EXPECT_EQ(layout.columns, c.columns) << c.perSheet;
    EXPECT_EQ(layout.rows, c.rows) << c.perSheet;
  }
  // Landscape pages two to a portrait sheet sit one above the other, unturned.
  const auto landscape = ChooseNupLayout(2, 792, 612, 612, 792);
  EXPECT_EQ(landscape.angle, 0);
  EXPECT_EQ(landscape.columns, 1);
  EXPECT_EQ(landscape.rows, 2);
}

TEST(NupLayout, PagesFillASheetLeftToRightThenTopToBottom) {
  const auto layout = ChooseNupLayout(4, 612, 792, 612, 792);
  // Rows count from the bottom, as y does in PostScript, so the first page of a two-row grid is in
  // row 1. Page 4 starts the next sheet and is back in page 0's cell.
  EXPECT_EQ(qvx::psdriver::CellOf(layout, 0).column, 0);
  EXPECT_EQ(qvx::psdriver::CellOf(layout, 0).row, 1);
  EXPECT_EQ(qvx::psdriver::CellOf(layout, 1).column, 1);
  EXPECT_EQ(qvx::psdriver::CellOf(layout, 2).row, 0);
  EXPECT_EQ(qvx::psdriver::CellOf(layout, 4).row, 1);
}

class NupJob : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
    dir_ = std::filesystem::temp_directory_path() / ("qvx-nup-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A job of numbered pages, each a frame with its number, as the writer makes it.
  std::filesystem::path Write(PsJobSetup setup, int pages, const std::string& name) {
    const std::filesystem::path file = dir_ / name;
    // Declared before the output and the writer that feed it, the stream is destroyed last, and
    // the file is closed before the caller hands it to Ghostscript.
    std::ofstream out(file, std::ios::binary);
    PsOutput output([&](const BYTE* bytes, DWORD size) {
      out.write(reinterpret_cast<const char*>(bytes), size);
      return true;
    });
    PsWriter writer(std::move(setup), [](DWORD) { return false; }, output);
    for (int page = 1; page <= pages; ++page) {
      writer.BeginPage();
      writer.Write("0.8 setgray 20 20 572 752 rectfill 0 setgray /Helvetica findfont 200 scalefont setfont 200 300 moveto (" +
                   std::to_string(page) + ") show\n");
      writer.EndPage();
    }
    writer.EndDocument();
    return file;
  }

  std::filesystem::path dir_;
};

TEST_F(NupJob, GhostscriptPrintsOneSheetPerGroupOfPages) {
  struct Case {
    int perSheet;
    bool booklet;
    bool landscape;
    int pages, sheets;
  };
  // Sheets are pages divided by perSheet, rounded up: 17 pages at 16 give 2. A booklet is padded
  // to a multiple of four and has two pages to a side, so 5 pages become 8 and fill 4 sides.
  const Case cases[] = {{1, false, false, 5, 5}, {2, false, false, 5, 3}, {4, false, false, 5, 2},
                        {4, false, false, 8, 2}, {6, false, false, 7, 2}, {9, false, false, 9, 1},
                        {16, false, false, 17, 2}, {1, true, false, 5, 4}, {2, false, true, 3, 2},
                        {1, false, true, 2, 2}};
  for (const Case& c : cases) {
    PsJobSetup setup;
    setup.pagesPerSheet = c.perSheet;
    setup.booklet = c.booklet;
    setup.landscape = c.landscape;
    // Cases with the same perSheet share a file name, which works because each file is printed
    // before the next case overwrites it.
    const auto file = Write(setup, c.pages, "nup" + std::to_string(c.perSheet) + ".ps");
    const GhostscriptResult result = RunGhostscript(file);
    EXPECT_TRUE(result.ok) << c.perSheet << "\n" << result.output;
    EXPECT_EQ(result.pages, c.sheets) << c.perSheet << (c.booklet ? " booklet" : "") << (c.landscape ? " landscape" : "");
  }
}

}  // namespace
