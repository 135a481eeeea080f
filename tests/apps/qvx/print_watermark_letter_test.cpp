// The sample letter as a user prints it: made into a PDF, printed on the Demo printer with the
// default "Draft" watermark under its pages, and with it over them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::kDraftGrey;
using qvx::test::Page;
using qvx::test::PrintTest;
using qvx::test::Rgb;

const std::filesystem::path kSample = std::filesystem::path(__FILE__).parent_path() / "../../../samples/letter.ps";

class PrintLetter : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    if (!qvx::test::GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
    pdf_ = (*this / "letter.pdf").string();
    const std::string command = "ps2pdf " + kSample.string() + " " + pdf_ + " > /dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
  }

  std::vector<Page> PrintLetterWith(const std::string& job, std::vector<std::string> args) {
    args.push_back(pdf_);
    const qvx::test::RunResult run = Print(job, args);
    EXPECT_EQ(0, run.status) << run.err;
    return Render(job);
  }

  std::string pdf_;
};

int Grey(const Page& page) {
  return page.Count(0, 0, page.width(), page.height(), [](Rgb c) { return c == kDraftGrey; });
}

TEST_F(PrintLetter, DraftUnderEveryPageAndOverThemOnRequest) {
  const std::vector<Page> plain = PrintLetterWith("plain.prn", {});
  const std::vector<Page> under = PrintLetterWith("under.prn", {"--watermark", "Draft"});
  const std::vector<Page> over = PrintLetterWith("over.prn", {"--watermark", "Draft", "--watermark-over"});
  ASSERT_EQ(2u, plain.size());
  ASSERT_EQ(2u, under.size());
  ASSERT_EQ(2u, over.size());
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(0, Grey(plain[p]));
    const qvx::test::InkBox box = over[p].BoxOf(kDraftGrey);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR(over[p].width() / 2, (box.left + box.right) / 2, 8);
    EXPECT_NEAR(over[p].height() / 2, (box.top + box.bottom) / 2, 8);
    EXPECT_NEAR(box.width(), box.height(), box.width() / 5) << "on the 45-degree diagonal";
    EXPECT_GT(Grey(under[p]), 0);
    // The letter's chart covers part of the watermark under it; over the page nothing does.
    EXPECT_GE(Grey(over[p]), Grey(under[p]));
  }
  EXPECT_GT(Grey(over[0]), Grey(under[0]) * 11 / 10) << "the first page's chart lies across the watermark";
}

}  // namespace
