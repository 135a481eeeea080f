// Documents from other programs through qvx print on the Demo printer (Letter paper): every page
// once, in order, as Ghostscript prints the document itself (fitted onto Letter where its pages
// have another size), whatever its structure comments say, wrapping or bytes before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "print_watermark_support.h"

namespace {

using qvx::test::Page;
using qvx::test::PrintTest;

// A page of PostScript that draws its number large, at a height of its own.
std::string Body(int page) {
  return "/Helvetica findfont 120 scalefont setfont 72 " + std::to_string(700 - 150 * page) + " moveto (" +
         std::to_string(page) + ") show showpage\n";
}

std::string DscPage(int page) { return "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n" + Body(page); }

const std::string kHeader = "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n";

class PrintDocuments : public testing::Test, public PrintTest {
 protected:
  void SetUp() override {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  }

  // Prints the document through qvx and has Ghostscript print it directly onto Letter paper:
  // the same pages in the same order, each within 1% of its pixels at 72 dpi.
  void ExpectPrintsAsGhostscriptDoes(const std::string& name, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = options;
    args.push_back((*this / name).string());
    const qvx::test::RunResult run = Print(name + ".prn", args);
    ASSERT_EQ(0, run.status) << run.err;
    const std::vector<Page> ours = Render(name + ".prn", 72);
    const std::vector<Page> theirs = qvx::test::RenderWithGhostscript(
        *this / name, *this / (name + ".direct"), 72, {"-sPAPERSIZE=letter", "-dFIXEDMEDIA", "-dPSFitPage"});
    ASSERT_EQ(theirs.size(), ours.size()) << name;
    for (size_t p = 0; p < ours.size(); ++p) {
      const int pixels = ours[p].width() * ours[p].height();
      EXPECT_LE(qvx::test::InkDifference(ours[p], theirs[p]), pixels / 100) << name << " page " << p + 1;
    }
  }
};

TEST_F(PrintDocuments, StructureThatCannotBeTrustedIsPagedByTheInterpreter) {
  const std::string binary = "%%BeginBinary: 40\n(%%Page: 9 9\\n%%Page: 10 10) pop\n%%EndBinary\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no-comments.ps", "%!PS\n" + Body(1) + Body(2) + Body(3)},
      {"concatenated.ps", kHeader + DscPage(1) + DscPage(2) + "%%Trailer\n%%EOF\n" + kHeader + DscPage(1) + DscPage(2) +
                              DscPage(3) + "%%EOF\n"},
      {"trailer-after-page-1.ps", kHeader + DscPage(1) + "%%Trailer\n" + DscPage(2) + DscPage(3) + "%%EOF\n"},
      {"eof-after-page-1.ps", kHeader + DscPage(1) + "%%EOF\n" + DscPage(2) + DscPage(3)},
      {"open-embedded.ps", kHeader + DscPage(1) + "%%BeginDocument: inner.eps\n" + DscPage(2) + DscPage(3)},
      {"binary.ps", kHeader + DscPage(1) + binary + DscPage(2) + DscPage(3) + "%%EOF\n"},
      {"pages-miscounted.ps", kHeader + DscPage(1) + DscPage(2) + Body(3) + "%%EOF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvx::test::WriteFile(*this / c.name, c.text);
    ExpectPrintsAsGhostscriptDoes(c.name);
  }
}

TEST_F(PrintDocuments, WrappedAndPrefixedDocumentsAreRecognised) {
  const std::string uel = "\x1b%-12345X";
  qvx::test::WriteFile(*this / "bare.ps", "%!\n" + Body(1) + Body(2));
  qvx::test::WriteFile(*this / "ctrl-d.ps", "\x04" + kHeader + DscPage(1) + DscPage(2) + DscPage(3) + "%%EOF\n\x04");
  qvx::test::WriteFile(*this / "pjl.ps", uel + "@PJL JOB\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n" + kHeader + DscPage(1) +
                                             DscPage(2) + DscPage(3) + "%%EOF\n" + uel + "@PJL EOJ\r\n" + uel);
  ASSERT_EQ(0, std::system(("ps2pdf " + (*this / "bare.ps").string() + " " + (*this / "plain.pdf").string()).c_str()));
  qvx::test::WriteFile(*this / "prefixed.pdf", "garbage before the header\n" + qvx::test::ReadFile(*this / "plain.pdf"));
  for (const char* name : {"bare.ps", "ctrl-d.ps", "pjl.ps", "prefixed.pdf"}) {
    SCOPED_TRACE(name);
    ExpectPrintsAsGhostscriptDoes(name);
  }
  // The job carries only the driver's own UELs: the same as a job of the unwrapped pages.
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find(uel); at != std::string::npos; at = text.find(uel, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(qvx::test::ReadFile(*this / "ctrl-d.ps.prn")), count(qvx::test::ReadFile(*this / "pjl.ps.prn")));
}

TEST_F(PrintDocuments, PjlInsideADocumentNeverReachesThePrinter) {
  const std::string uel = "\x1b%-12345X";
  qvx::test::WriteFile(*this / "plain.ps", kHeader + DscPage(1) + DscPage(2) + DscPage(3) + "%%EOF\n");
  qvx::test::WriteFile(*this / "sneaky.ps", kHeader + DscPage(1) + uel + "@PJL SET HOLD = OFF\r\n@PJL SET COPIES = 99\n" +
                                                DscPage(2) + uel + "@PJL ENTER LANGUAGE = POSTSCRIPT\n" + DscPage(3) +
                                                "%%EOF\n");
  const std::vector<std::string> hold = {"--hold", "confidential", "--user", "alice", "--pin", "1234"};
  ASSERT_EQ(0, Print("plain.prn", [&] {
                 auto args = hold;
                 args.push_back((*this / "plain.ps").string());
                 return args;
               }()).status);
  ExpectPrintsAsGhostscriptDoes("sneaky.ps", hold);
  const std::string job = qvx::test::ReadFile(*this / "sneaky.ps.prn");
  EXPECT_EQ(job.find("HOLD = OFF"), std::string::npos);
  EXPECT_EQ(job.find("COPIES = 99"), std::string::npos);
  const std::string plain = qvx::test::ReadFile(*this / "plain.prn");
  EXPECT_EQ(job.size() - job.find("%%EndComments"), plain.size() - plain.find("%%EndComments") + 2)
      << "the same job as without the PJL after the header, with a blank where each UEL stood";
}

TEST_F(PrintDocuments, EmptyBinaryAndDashNamedDocuments) {
  qvx::test::WriteFile(*this / "empty.txt", "");
  const qvx::test::RunResult empty = Print("empty.prn", {(*this / "empty.txt").string()});
  EXPECT_EQ(0, empty.status);
  EXPECT_NE(empty.err.find("empty"), std::string::npos) << empty.err;
  EXPECT_FALSE(std::filesystem::exists(*this / "empty.prn")) << "no job for nothing";

  qvx::test::WriteFile(*this / "nul.txt", std::string("text\0with a NUL byte\n", 21));
  const qvx::test::RunResult nul = Print("nul.prn", {(*this / "nul.txt").string()});
  EXPECT_EQ(1, nul.status);
  EXPECT_NE(nul.err.find("text"), std::string::npos) << nul.err;

  // After --, a name that looks like an option is a document (here one that does not exist).
  const qvx::test::RunResult dash = Print("dash.prn", {"--", "-no-such-document.ps"});
  EXPECT_EQ(1, dash.status);
  EXPECT_NE(dash.err.find("-no-such-document.ps: cannot read the document"), std::string::npos) << dash.err;

  std::filesystem::create_directory(*this / "folder");
  const qvx::test::RunResult folder = Print("folder.prn", {(*this / "folder").string()});
  EXPECT_EQ(1, folder.status);
  EXPECT_NE(folder.err.find("folder: a folder, not a document"), std::string::npos) << folder.err;
}

TEST_F(PrintDocuments, PaperIsTheOneAskedForAndAnUnknownSizeIsNamedWithTheSizesThereAre) {
  qvx::test::WriteFile(*this / "page.ps", "%!\n" + Body(1));
  ASSERT_EQ(0, Print("a4.prn", {"--paper", "A4", (*this / "page.ps").string()}).status);
  const std::vector<Page> a4 = Render("a4.prn", 72);
  ASSERT_EQ(1u, a4.size());
  EXPECT_EQ(595, a4[0].width());
  EXPECT_EQ(842, a4[0].height());
  const std::string job = qvx::test::ReadFile(*this / "a4.prn");
  EXPECT_NE(job.find("%%BeginFeature: *PageSize A4\n"), std::string::npos);

  const qvx::test::RunResult unknown = Print("bogus.prn", {"--paper", "Tabloid", (*this / "page.ps").string()});
  EXPECT_EQ(2, unknown.status);
  EXPECT_NE(unknown.err.find("Tabloid"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("Letter, Legal, Executive, A4, A5"), std::string::npos) << unknown.err;
}

// Five page sizes, each page with a blue band along its bottom edge and a red square in its top
// right corner. Landscape turns every page a quarter, whatever its own shape: the band lies along
// the sheet's right edge and the square in its top left corner, never the other way round.
TEST_F(PrintDocuments, LandscapeTurnsEveryPageAQuarterTheSameWay) {
  std::string ps = "%!\n";
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{612, 792}, {595, 842}, {792, 612}, {420, 595}, {1843, 680}})
    ps += "<< /PageSize [" + std::to_string(w) + " " + std::to_string(h) + "] >> setpagedevice 0 0 1 setrgbcolor 0 0 " +
          std::to_string(w) + " " + std::to_string(h / 5) + " rectfill 1 0 0 setrgbcolor " + std::to_string(w - 60) +
          " " + std::to_string(h - 60) + " 60 60 rectfill showpage\n";
  qvx::test::WriteFile(*this / "sizes.ps", ps);
  ASSERT_EQ(0, std::system(("ps2pdf " + (*this / "sizes.ps").string() + " " + (*this / "sizes.pdf").string()).c_str()));
  for (const char* document : {"sizes.ps", "sizes.pdf"}) {
    SCOPED_TRACE(document);
    const std::string job = std::string(document) + ".prn";
    ASSERT_EQ(0, Print(job, {"--orientation", "landscape", (*this / document).string()}).status);
    const std::vector<Page> pages = Render(job, 36);
    ASSERT_EQ(5u, pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const qvx::test::InkBox blue = qvx::test::BoxWhere(pages[p], [](qvx::test::Rgb c) { return c.b > 150 && c.r < 100; });
      const qvx::test::InkBox red = qvx::test::BoxWhere(pages[p], [](qvx::test::Rgb c) { return c.r > 150 && c.b < 100; });
      ASSERT_FALSE(blue.empty());
      ASSERT_FALSE(red.empty());
      EXPECT_GT(blue.left, pages[p].width() / 2);
      EXPECT_GT(blue.height(), blue.width());
      EXPECT_LT(red.right, pages[p].width() / 2);
      EXPECT_LT(red.bottom, pages[p].height() / 2);
    }
  }
}

// N-up with duplex on a printer that does duplex by hand: every sheet full but the last.
TEST_F(PrintDocuments, NupWithManualDuplexPutsNPagesOnEverySheet) {
  std::string six = "%!PS-Adobe-3.0\n%%Pages: 6\n%%EndComments\n";
  for (int page = 1; page <= 6; ++page)
    six += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n/Helvetica findfont 400 scalefont " +
           "setfont 150 250 moveto (" + std::to_string(page) + ") show showpage\n";
  qvx::test::WriteFile(*this / "six.ps", six + "%%EOF\n");
  struct Case {
    const char* nup;
    size_t sheets;
  };
  for (const Case c : {Case{"2", 3}, Case{"4", 2}}) {
    SCOPED_TRACE(c.nup);
    const std::string job = std::string("nup") + c.nup + ".prn";
    ASSERT_EQ(0, Print(job, {"--nup", c.nup, "--duplex", "long", (*this / "six.ps").string()}).status);
    const std::vector<Page> sheets = Render(job, 20);
    ASSERT_EQ(c.sheets, sheets.size());
    // The first sheet holds as many pages as there are cells: ink in each of its halves.
    const Page& first = sheets[0];
    const int top = first.Count(0, 0, first.width(), first.height() / 2, qvx::test::IsDark);
    const int bottom = first.Count(0, first.height() / 2, first.width(), first.height(), qvx::test::IsDark);
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
  }
}

}  // namespace
