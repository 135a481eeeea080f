// qvx print with the stored watermarks, as a user prints: the default "Draft" under or over the
// page, and the choice per page of the two watermarks, seen on Ghostscript's rendering of the job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::IsDark;
using qvx::test::kDraftGrey;
using qvx::test::Page;
using qvx::test::PrintTest;
using qvx::test::Rgb;

class PrintWatermark : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  }

  // A page of text set solid with capitals, so that the watermark's grey meets the text's black.
  std::string DenseText(const std::string& name, int pages) {
    std::string page;
    for (int line = 0; line < 55; ++line) page += std::string(80, 'M') + "\n";
    return TextDocument(name, std::vector<std::string>(static_cast<size_t>(pages), page));
  }

  std::vector<Page> PrintAndRender(const std::string& job, std::vector<std::string> args) {
    const qvx::test::RunResult run = Print(job, args);
    EXPECT_EQ(0, run.status) << run.err;
    return Render(job);
  }
};

int Grey(const Page& page) {
  return page.Count(0, 0, page.width(), page.height(), [](Rgb c) { return c == kDraftGrey; });
}

TEST_F(PrintWatermark, DraftLiesGreyOnTheDiagonalThroughThePageCentre) {
  const std::vector<Page> pages =
      PrintAndRender("draft.prn", {"--watermark", "Draft", TextDocument("short.txt", {"A short note.\n"})});
  ASSERT_EQ(1u, pages.size());
  const Page& page = pages[0];
  const qvx::test::InkBox grey = page.BoxOf(kDraftGrey);
  ASSERT_FALSE(grey.empty()) << "no ink of the watermark's grey";
  const int cx = page.width() / 2, cy = page.height() / 2;
  EXPECT_NEAR(cx, (grey.left + grey.right) / 2, 6);
  EXPECT_NEAR(cy, (grey.top + grey.bottom) / 2, 6);
  // 72-point capitals at 45 degrees: a run some 4 inches long, rising to the right.
  EXPECT_GT(grey.width(), 120);
  EXPECT_NEAR(grey.width(), grey.height(), grey.width() / 5);
  int offLine = 0;
  for (int y = grey.top; y <= grey.bottom; ++y)
    for (int x = grey.left; x <= grey.right; ++x)
      if (page.At(x, y) == kDraftGrey && std::abs((x - cx) + (y - cy)) > 40) ++offLine;
  EXPECT_EQ(0, offLine) << "every grey pixel lies within the text's height of the rising diagonal";
}

TEST_F(PrintWatermark, UnderThePageTheTextCoversItOverThePageItCoversTheText) {
  const std::string document = DenseText("dense.txt", 1);
  const Page under = PrintAndRender("under.prn", {"--watermark", "Draft", document}).at(0);
  const Page over = PrintAndRender("over.prn", {"--watermark", "Draft", "--watermark-over", document}).at(0);
  const Page none = PrintAndRender("none.prn", {document}).at(0);
  const qvx::test::InkBox box = over.BoxOf(kDraftGrey);
  ASSERT_FALSE(box.empty());
  const auto black = [&](const Page& page) {
    return page.Count(box.left, box.top, box.right + 1, box.bottom + 1, IsDark);
  };
  EXPECT_EQ(black(none), black(under)) << "the text is drawn whole over the watermark";
  EXPECT_LT(black(over), black(none) * 9 / 10) << "the watermark hides part of the text";
  EXPECT_GT(Grey(over), Grey(under) * 3 / 2);
  EXPECT_EQ(0, Grey(none));
}

TEST_F(PrintWatermark, TheOrderChoosesTheWatermarkOfEachPage) {
  const std::string document = TextDocument("three.txt", {"one\n", "two\n", "three\n"});
  struct Case {
    const char* order;
    bool confidential[3];  // per page: the wider "CONFIDENTIAL" rather than "DRAFT"
  };
  const Case cases[] = {
      {"odd-even", {false, true, false}},
      {"first-other", {false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const std::string job = std::string(c.order) + ".prn";
    const std::vector<Page> pages = PrintAndRender(
        job, {"--watermark", "Draft", "--watermark-other", "Confidential", "--watermark-order", c.order, document});
    ASSERT_EQ(3u, pages.size());
    const qvx::test::InkBox draft = PrintAndRender("draft-only.prn", {"--watermark", "Draft", document})[0].BoxOf(kDraftGrey);
    ASSERT_FALSE(draft.empty());
    for (size_t p = 0; p < 3; ++p) {
      const qvx::test::InkBox box = pages[p].BoxOf(kDraftGrey);
      ASSERT_FALSE(box.empty()) << "page " << p + 1;
      const int width = box.width();
      const int draftWidth = draft.width();
      if (c.confidential[p]) {
        EXPECT_GT(width, draftWidth * 3 / 2) << "page " << p + 1;
      } else {
        EXPECT_EQ(draftWidth, width) << "page " << p + 1;
      }
    }
  }
}

// The Demo printer's printable area begins 12 points in from the paper's edges; drawing is
// measured from there. Adjusted positions allow for it: the centre is the paper's centre, the
// top-left position moves in by the offsets once more.
TEST_F(PrintWatermark, MarginAdjustmentAllowsForThePrintersOffsets) {
  const std::string document = TextDocument("blank.txt", {"\n"});
  struct Case {
    const char* adjust;
    const char* position;
    int left, top;  // of the grey ink at 72 dpi, within a few pixels (side bearings, accents)
  };
  const Case cases[] = {{"1", "2", 24, 24}, {"0", "2", 12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("adjust ") + c.adjust);
    const std::string job = std::string("adjust") + c.adjust + ".prn";
    const qvx::test::RunResult run =
        Print(job, {"--watermark", "Draft", "--set", std::string("watermarkMarginAdjust=") + c.adjust, "--set",
                    "watermarkFirst.angle=0", "--set", std::string("watermarkFirst.position=") + c.position, document});
    ASSERT_EQ(0, run.status) << run.err;
    const qvx::test::InkBox grey = Render(job, 72).at(0).BoxOf(kDraftGrey);
    ASSERT_FALSE(grey.empty());
    EXPECT_NEAR(c.left, grey.left, 8);
    EXPECT_NEAR(c.top, grey.top, 16);
    EXPECT_LT(grey.left, c.left + 8);
  }
  // The centre without the adjustment lies the offsets right of and below the adjusted one, which
  // is the paper's centre.
  const auto centreBox = [&](const char* adjust) {
    const std::string job = std::string("centre") + adjust + ".prn";
    const qvx::test::RunResult run =
        Print(job, {"--watermark", "Draft", "--set", std::string("watermarkMarginAdjust=") + adjust, document});
    EXPECT_EQ(0, run.status) << run.err;
    return Render(job, 72).at(0).BoxOf(kDraftGrey);
  };
  const qvx::test::InkBox adjusted = centreBox("1");
  const qvx::test::InkBox unadjusted = centreBox("0");
  ASSERT_FALSE(adjusted.empty());
  EXPECT_NEAR(adjusted.left + 12, unadjusted.left, 1);
  EXPECT_NEAR(adjusted.top + 12, unadjusted.top, 1);
  EXPECT_EQ(adjusted.width(), unadjusted.width());
}

TEST_F(PrintWatermark, ANameNotInTheLibraryIsAnError) {
  const std::string document = TextDocument("note.txt", {"note\n"});
  const qvx::test::RunResult unknown = Print("x.prn", {"--watermark", "Secret", document});
  EXPECT_EQ(1, unknown.status);
  EXPECT_NE(std::string::npos, unknown.err.find("no watermark named 'Secret'")) << unknown.err;
  // Names are looked up without regard to case, as the library stores them.
  EXPECT_EQ(0, Print("y.prn", {"--watermark", "dRaFt", document}).status);
  const qvx::test::RunResult alone = Print("z.prn", {"--watermark-over", document});
  EXPECT_EQ(2, alone.status) << "--watermark-over needs a watermark";
}

}  // namespace
