// A dynamic watermark prints each page's own values: page k of a job whose watermark reads
// "Page %pagenumber%" looks exactly like a page printed with the plain text "Page k".
#include <gtest/gtest.h>

#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::Page;
using qvx::test::PrintTest;

class PrintDynamicWatermark : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    if (!qvx::test::GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  }

  std::vector<Page> PrintWithText(const std::string& job, const std::string& text, bool dynamic,
                                  const std::string& document) {
    const qvx::test::RunResult run =
        Print(job, {"--set", "watermarksOn=1", "--set", "watermarkOrder=1", "--set", "watermarkFirst.text=" + text,
                    "--set", std::string("watermarkFirst.dynamicText=") + (dynamic ? "1" : "0"), "--set",
                    "watermarkFirst.fontSize=60", document});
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
    const std::vector<Page> other =
        PrintWithText("other" + std::to_string(page) + ".prn", "Page " + std::to_string(page % 3 + 1), false, one);
    EXPECT_FALSE(dynamic[page - 1] == other[0]) << "the pages differ by their numbers";
  }
}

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
