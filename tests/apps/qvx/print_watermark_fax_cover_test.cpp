// A fax job with a cover page ends with one more page: the form's title, rules and blocks where
// the layout puts them on a letter page (50 dpi: 425 by 550 pixels), only the blocks asked for.
#include <gtest/gtest.h>

#include <string>

#include "print_watermark_support.h"

namespace {

using qvx::test::IsDark;
using qvx::test::Page;
using qvx::test::PrintTest;

// The form's rows at 50 dpi: margins W/20 and H/20 (21, 27), line step H/30 (18), all measured
// from the printable area's corner, which the Demo printer puts 12 points (8 pixels) in.
constexpr int kLeft = 21 + 8, kRight = 425 - 42 + 8;
struct Band {
  int top, bottom;
};
constexpr Band kTitle{35, 58};
constexpr Band kTopRule{61, 65};
constexpr Band kPagesLine{89, 106};
constexpr Band kRecipient{126, 186};
constexpr Band kRecipientRule{189, 194};
constexpr Band kSender{208, 343};
constexpr Band kSenderRule{345, 350};
constexpr Band kComments{363, 435};
constexpr Band kBottomRule{528, 533};

int DarkIn(const Page& page, Band band, int left = kLeft, int right = kRight) {
  return page.Count(left, band.top, right, band.bottom + 1, IsDark);
}

// A rule is a dark line across the form, from one margin to the other.
bool RuleIn(const Page& page, Band band) {
  for (int y = band.top; y <= band.bottom; ++y)
    if (page.Count(kLeft + 2, y, kRight - 2, y + 1, IsDark) >= kRight - kLeft - 6) return true;
  return false;
}

class PrintFaxCover : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  }

  std::vector<Page> PrintFax(const std::string& job, int coverParts, int documentPages,
                             std::vector<std::string> more = {}) {
    const std::string document =
        TextDocument("letter.txt", std::vector<std::string>(static_cast<size_t>(documentPages), "Dear Ada,\n"));
    std::vector<std::string> args = {
        "--fax", "555 0100", "--station", "QVX", "--recipient", "Ada Lovelace", "--set", "faxCover.sendCoverPage=1",
        "--set", "faxCover.coverParts=" + std::to_string(coverParts), "--set", "faxCover.senderName=Charles Babbage",
        "--set", "faxCover.senderCompany=Analytical Engines", "--set",
        "faxCover.comments=The notes on the engine follow, with the tables of the Bernoulli numbers and the diagrams "
        "of the operations, in the order in which the engine would carry them out."};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(document);
    const qvx::test::RunResult run = Print(job, args);
    EXPECT_EQ(0, run.status) << run.err;
    return Render(job);
  }
};

TEST_F(PrintFaxCover, TheCoverPageFollowsTheDocumentWithEveryBlock) {
  const std::vector<Page> pages = PrintFax("all.prn", 7, 2);
  ASSERT_EQ(3u, pages.size()) << "two pages of the document, then the cover page";
  const Page& cover = pages.back();
  EXPECT_GT(DarkIn(cover, kTitle), 200) << "the title";
  EXPECT_TRUE(RuleIn(cover, kTopRule));
  EXPECT_GT(DarkIn(cover, kPagesLine, kLeft, 130), 50) << "the pages-to-follow label";
  EXPECT_GT(DarkIn(cover, kPagesLine, 130, kRight), 5) << "the page count printed by the printer's PostScript";
  EXPECT_GT(DarkIn(cover, kRecipient), 100);
  EXPECT_TRUE(RuleIn(cover, kRecipientRule));
  EXPECT_GT(DarkIn(cover, kSender), 100);
  EXPECT_TRUE(RuleIn(cover, kSenderRule));
  EXPECT_GT(DarkIn(cover, kComments), 100);
  EXPECT_TRUE(RuleIn(cover, kBottomRule));
  EXPECT_EQ(0, DarkIn(cover, Band{440, 520})) << "three lines of comments, then the space down to the rule";
  EXPECT_EQ(0, cover.Count(kRight + 2, 0, cover.width(), cover.height(), IsDark)) << "nothing beyond the right end";
  EXPECT_EQ(0, DarkIn(pages[0], kTopRule)) << "the document's own pages carry no form";
}

TEST_F(PrintFaxCover, BlocksNotAskedForLeaveTheirPlaceEmpty) {
  struct Case {
    int coverParts;
    bool recipient, sender, comments;
  };
  const Case cases[] = {{1, true, false, false}, {4, false, false, true}, {6, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coverParts);
    const std::vector<Page> pages = PrintFax("parts" + std::to_string(c.coverParts) + ".prn", c.coverParts, 1);
    ASSERT_EQ(2u, pages.size());
    const Page& cover = pages.back();
    EXPECT_GT(DarkIn(cover, kTitle), 200);
    EXPECT_TRUE(RuleIn(cover, kTopRule));
    EXPECT_TRUE(RuleIn(cover, kBottomRule));
    EXPECT_EQ(c.recipient, DarkIn(cover, kRecipient) > 0);
    EXPECT_EQ(c.recipient, RuleIn(cover, kRecipientRule));
    EXPECT_EQ(c.sender, DarkIn(cover, kSender) > 0);
    EXPECT_EQ(c.sender, RuleIn(cover, kSenderRule));
    EXPECT_EQ(c.comments, DarkIn(cover, kComments) > 0) << "the comments keep their height";
  }
}

// On an N-up job the cover page is told to the renderer first, which prints it whole on a sheet
// of its own after the reduced pages.
TEST_F(PrintFaxCover, TheCoverPageOfAnNupJobIsNotReduced) {
  const std::vector<Page> sheets = PrintFax("nup.prn", 7, 4, {"--nup", "2"});
  ASSERT_EQ(3u, sheets.size()) << "four pages on two sheets, then the cover page";
  const Page& cover = sheets.back();
  EXPECT_GT(DarkIn(cover, kTitle), 200);
  EXPECT_TRUE(RuleIn(cover, kTopRule));
  EXPECT_TRUE(RuleIn(cover, kBottomRule));
  EXPECT_FALSE(RuleIn(sheets[0], kTopRule));
}

TEST_F(PrintFaxCover, NoCoverPageUnlessAskedFor) {
  const std::string document = TextDocument("letter.txt", {"Dear Ada,\n"});
  const qvx::test::RunResult run =
      Print("plain.prn", {"--fax", "555 0100", "--station", "QVX", "--recipient", "Ada Lovelace", document});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(1u, Render("plain.prn").size());
}

}  // namespace
