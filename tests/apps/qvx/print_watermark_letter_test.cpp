// The sample letter as a user prints it: made into a PDF, printed on the Demo printer (Letter
// paper) upright and whole, with the default "Draft" watermark under its pages, and over them.
#include <gtest/gtest.h>

#include <algorithm>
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
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
    pdf_ = (*this / "letter.pdf").string();
    const std::string command = "ps2pdf -sPAPERSIZE=letter " + kSample.string() + " " + pdf_ + " > /dev/null 2>&1";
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

// The letter's header band, the colour of its PostScript (0.13 0.33 0.55 setrgbcolor).
qvx::test::InkBox HeaderBand(const Page& page) {
  qvx::test::InkBox band{page.width(), page.height(), -1, -1};
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const Rgb c = page.At(x, y);
      if (std::abs(c.r - 33) > 6 || std::abs(c.g - 84) > 6 || std::abs(c.b - 140) > 6) continue;
      band.left = std::min(band.left, x);
      band.right = std::max(band.right, x);
      band.top = std::min(band.top, y);
      band.bottom = std::max(band.bottom, y);
    }
  return band;
}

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

TEST_F(PrintLetter, PagesPrintUprightAndWholeOnThePrintersPaper) {
  // The letter as it is, and made on A4 paper, which the Letter printer gets shrunk to fit.
  const std::string a4 = (*this / "letter-a4.pdf").string();
  ASSERT_EQ(0, std::system(("ps2pdf -sPAPERSIZE=a4 " + kSample.string() + " " + a4 + " > /dev/null 2>&1").c_str()));
  for (const std::string& document : {pdf_, a4}) {
    SCOPED_TRACE(document);
    const qvx::test::RunResult run = Print("job.prn", {document});
    ASSERT_EQ(0, run.status) << run.err;
    const std::vector<Page> pages = Render("job.prn");
    ASSERT_EQ(2u, pages.size());
    const Page& page = pages[0];
    const qvx::test::InkBox band = HeaderBand(page);
    ASSERT_FALSE(band.empty()) << "no header band";
    EXPECT_LT(band.top, page.height() / 10) << "the header band is at the top of the page";
    EXPECT_LT(band.bottom, page.height() / 6);
    EXPECT_GT(band.width(), page.width() * 8 / 10) << "across the page, not cut off";
  }
}

}  // namespace
