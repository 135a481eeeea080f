// A dynamic watermark prints each page's own values: page k of a job whose watermark reads
// "Page %pagenumber%" looks exactly like a page printed with the plain text "Page k".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::Page;
using qvx::test::PrintTest;

// Each test prints jobs into the fixture's own temporary folder and compares the rendered pages
// with Page's ==, so a single differing pixel or a different page size makes two pages unequal.
class PrintDynamicWatermark : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but the PrintTest constructor has already
    // added the Demo printer by then.
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  }

  // Prints document with the first watermark switched on and set to text, and returns the rendered
  // pages. A failed run is only recorded, because ASSERT needs a function returning void, so
  // callers check the page count before they index.
  std::vector<Page> PrintWithText(const std::string& job, const std::string& text, bool dynamic,
                                  const std::string& document, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--set", "watermarksOn=1", "--set", "watermarkOrder=1", "--set",
                                     "watermarkFirst.text=" + text, "--set",
                                     std::string("watermarkFirst.dynamicText=") + (dynamic ? "1" : "0"), "--set",
                                     "watermarkFirst.fontSize=60"};
    // The extra arguments follow the defaults, so a test can name a setting again:
    // UsernameIsTheJobsOwner passes fontSize=8 after the 60 above and counts on the later value.
    // The document stays last.
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(document);
    const qvx::test::RunResult run = Print(job, args);
    EXPECT_EQ(0, run.status) << run.err;
    return Render(job);
  }
};

TEST_F(PrintDynamicWatermark, EachPageShowsItsOwnNumber) {
  const std::string three = TextDocument("three.txt", {"x\n", "x\n", "x\n"});
  const std::string one = TextDocument("one.txt", {"x\n"});
  const std::vector<Page> dynamic = PrintWithText("dynamic.prn", "Page %pagenumber%", true, three);
  ASSERT_EQ(3u, dynamic.size());
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::vector<Page> plain =
        PrintWithText("plain" + std::to_string(page) + ".prn", "Page " + std::to_string(page), false, one);
    ASSERT_EQ(1u, plain.size());
    EXPECT_TRUE(dynamic[page - 1] == plain[0]);
    // The wrong number for the page: 1 gives 2, 2 gives 3 and 3 gives 1. Without this check the
    // equality above would also hold if neither job drew a watermark.
    const std::vector<Page> other =
        PrintWithText("other" + std::to_string(page) + ".prn", "Page " + std::to_string(page % 3 + 1), false, one);
    EXPECT_FALSE(dynamic[page - 1] == other[0]) << "the pages differ by their numbers";
  }
}

// With watermarks drawn by escape the page events draw nothing; qvx print announces each reduced
// page of the sheet instead, and each still gets its own number.
TEST_F(PrintDynamicWatermark, ReducedPagesAnnouncedByEscapeGetTheirOwnNumbers) {
  // Four pages printed two to a sheet make the two sheets checked below. Their text is identical,
  // so only the watermarks can tell the sheets apart.
  const std::string four = TextDocument("four.txt", {"x\n", "x\n", "x\n", "x\n"});
  const std::vector<Page> byEvents = PrintWithText("events.prn", "Page %pagenumber%", true, four, {"--nup", "2"});
  const std::vector<Page> byEscape = PrintWithText("escape.prn", "Page %pagenumber%", true, four,
                                                   {"--nup", "2", "--set", "watermarkByEscape=1"});
  // The baseline for both ways of drawing: events and escape would also match each other if both
  // left the sheets unmarked.
  const std::vector<Page> bare = PrintWithText("bare.prn", "", false, four, {"--nup", "2"});
  ASSERT_EQ(2u, byEvents.size());
  ASSERT_EQ(2u, byEscape.size());
  for (size_t sheet = 0; sheet < 2; ++sheet) {
    EXPECT_TRUE(byEvents[sheet] == byEscape[sheet]) << "sheet " << sheet + 1;
    EXPECT_FALSE(bare[sheet] == byEscape[sheet]) << "sheet " << sheet + 1 << " carries watermarks";
  }
  EXPECT_FALSE(byEscape[0] == byEscape[1]) << "pages 1 and 2, then 3 and 4";
}

// The stored "Username" watermark prints the owner of the job being printed, as the spooler
// names it.
TEST_F(PrintDynamicWatermark, UsernameIsTheJobsOwner) {
  // Set before the job is printed, since the owner's name is taken up during that run.
  setenv("QVX_USER", "ada.lovelace", 1);
  const std::string one = TextDocument("one.txt", {"x\n"});
  const qvx::test::RunResult run = Print("owner.prn", {"--watermark", "Username", one});
  ASSERT_EQ(0, run.status) << run.err;
  const std::vector<Page> owner = Render("owner.prn");
  // Spells out what the stored watermark should print, down to the two spaces, because the
  // comparison is by pixel. The size and position replace the helper's defaults to match the
  // stored watermark.
  const std::vector<Page> plain = PrintWithText("plain.prn", "User:  ada.lovelace", false, one,
                                                {"--set", "watermarkFirst.fontSize=8", "--set",
                                                 "watermarkFirst.position=2"});
  unsetenv("QVX_USER");
  ASSERT_EQ(1u, owner.size());
  ASSERT_EQ(1u, plain.size());
  EXPECT_TRUE(owner[0] == plain[0]);
}

// The job itself still succeeds: PrintWithText expects status 0, and the page must equal one
// printed with no watermark settings at all.
TEST_F(PrintDynamicWatermark, AnUnknownVariableLeavesThePagesWithoutWatermark) {
  const std::string one = TextDocument("one.txt", {"x\n"});
  const qvx::test::RunResult none = Print("none.prn", {one});
  ASSERT_EQ(0, none.status) << none.err;
  const std::vector<Page> bare = Render("none.prn");
  const std::vector<Page> unknown = PrintWithText("unknown.prn", "Page %nosuch%", true, one);
  ASSERT_EQ(1u, unknown.size());
  EXPECT_TRUE(bare[0] == unknown[0]);
}

}  // namespace
