// Documents as other programs make them, printed through qvx print and by Ghostscript directly:
// every page matches (same count, same order, ink within 1% of the pixels at 72 dpi), fitted onto
// the Demo printer's Letter paper where the document's pages have another size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "print_watermark_support.h"

namespace {

using qvx::test::Page;

// Pixels at 72 dpi by which the two prints' ink may reach less or further.
constexpr int kEdgeTolerance = 3;

// Small sources the producers make their documents from.
const std::string kText = [] {
  std::string text;
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) text += "\f";
    for (int line = 1; line <= 20; ++line)
      text += "Page " + std::to_string(page) + ", line " + std::to_string(line) + ": the quick brown fox\n";
  }
  return text;
}();

const std::string kManual =
    ".TH SAMPLE 1 \"2026\" \"qvx\" \"Sample Manual\"\n.SH NAME\nsample \\- a page for printing\n.SH DESCRIPTION\n"
    "Every page of a manual carries its header at the top.\n.bp\n.SH SECOND PAGE\nThe second page.\n";

// Plain TeX: two pages with Type 1 fonts, mathematics and a rule, which dvips turns into PostScript.
const std::string kTeX =
    "\\hsize=6.5in \\vsize=9in \\parindent=0pt \\font\\big=cmbx12 at 24pt\n"
    "{\\big First page}\\par\\vskip 12pt\n"
    "The quick brown fox jumps over the lazy dog. $E = mc^2$ and $\\sum_{i=1}^n i = {n(n+1)\\over 2}$.\n"
    "\\vfill\\eject\n"
    "{\\big Second page}\\par\\vskip 12pt\\hrule height 4pt\\vskip 12pt\n"
    "Plain \\TeX{} set this page; dvips wrote its PostScript.\n\\bye\n";

std::string Svg(int width, int height) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "pt\" height=\"" + h + "pt\" viewBox=\"0 0 " + w +
         " " + h + "\"><rect x=\"10\" y=\"10\" width=\"" + std::to_string(width - 20) + "\" height=\"" +
         std::to_string(height - 20) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"8\"/><circle cx=\"" +
         std::to_string(width / 4) + "\" cy=\"" + std::to_string(height / 2) + "\" r=\"" + std::to_string(height / 4) +
         "\" fill=\"#3060c0\"/><text x=\"" + std::to_string(width / 2) + "\" y=\"" + std::to_string(height / 2) +
         "\" font-size=\"60\">Drawing</text></svg>";
}

const std::string kPostScript =
    "%!PS\n/Helvetica findfont 48 scalefont setfont\n"
    "72 700 moveto (First page) show 72 72 468 100 rectstroke showpage\n"
    "72 600 moveto (Second page) show 100 200 200 200 rectfill showpage\n";

struct Producer {
  const char* name;
  const char* tool;      // the producing program, which must be installed
  const char* source;    // file the producer reads, written from one of the sources above
  std::string contents;
  const char* document;  // what it makes
  std::string command;   // run in the test's folder
};

std::vector<Producer> Producers() {
  return {
      {"enscript", "enscript", "text.txt", kText, "enscript.ps", "enscript -q -M Letter -p enscript.ps text.txt"},
      {"a2ps", "a2ps", "text.txt", kText, "a2ps.ps", "a2ps -q --medium=Letter -o a2ps.ps text.txt"},
      {"groff_letter", "groff", "page.man", kManual, "groff.ps",
       "groff -man -Tps -dpaper=letter -P-pletter page.man > groff.ps"},
      {"groff_a4", "groff", "page.man", kManual, "groff-a4.ps", "groff -man -Tps -dpaper=a4 -P-pa4 page.man > groff-a4.ps"},
      {"ps2pdf", "ps2pdf", "page.ps", kPostScript, "ps2pdf.pdf", "ps2pdf -sPAPERSIZE=letter page.ps ps2pdf.pdf"},
      {"pdf2ps", "pdf2ps", "page.ps", kPostScript, "pdf2ps.ps",
       "ps2pdf -sPAPERSIZE=letter page.ps page.pdf && pdf2ps page.pdf pdf2ps.ps"},
      {"cairo_pdf_wide", "rsvg-convert", "wide.svg", Svg(1843, 680), "cairo-wide.pdf",
       "rsvg-convert -f pdf -o cairo-wide.pdf wide.svg"},
      {"cairo_ps_wide", "rsvg-convert", "wide.svg", Svg(1843, 680), "cairo-wide.ps",
       "rsvg-convert -f ps -o cairo-wide.ps wide.svg"},
      {"dvips", "dvips", "story.tex", kTeX, "dvips.ps",
       "tex -interaction=batchmode story.tex > /dev/null && dvips -q -t letter -o dvips.ps story.dvi"},
      {"dvips_a4", "dvips", "story.tex", kTeX, "dvips-a4.ps",
       "tex -interaction=batchmode story.tex > /dev/null && dvips -q -t a4 -o dvips-a4.ps story.dvi"},
      {"cairo_ps_landscape", "rsvg-convert", "landscape.svg", Svg(792, 612), "cairo-landscape.ps",
       "rsvg-convert -f ps -o cairo-landscape.ps landscape.svg"},
  };
}

void PrintTo(const Producer& producer, std::ostream* out) { *out << producer.name; }

class PrintCorpus : public testing::TestWithParam<Producer>, public qvx::test::PrintTest {};

TEST_P(PrintCorpus, EveryPageMatchesGhostscriptsOwnPrint) {
  const Producer& producer = GetParam();
  if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  if (std::system(("command -v " + std::string(producer.tool) + " > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << producer.tool << " is not installed";
  qvx::test::WriteFile(*this / producer.source, producer.contents);
  const std::string made = "cd " + root().string() + " && (" + producer.command + ") 2> /dev/null";
  ASSERT_EQ(0, std::system(made.c_str())) << producer.command;

  const qvx::test::RunResult run = Print("job.prn", {(*this / producer.document).string()});
  ASSERT_EQ(0, run.status) << run.err;
  const std::vector<Page> ours = Render("job.prn", 72);
  const std::vector<Page> theirs = qvx::test::RenderWithGhostscript(
      *this / producer.document, *this / "direct", 72, {"-sPAPERSIZE=letter", "-dFIXEDMEDIA", "-dPSFitPage"});
  ASSERT_FALSE(theirs.empty());
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t p = 0; p < ours.size(); ++p) {
    const int pixels = ours[p].width() * ours[p].height();
    EXPECT_LE(qvx::test::InkDifference(ours[p], theirs[p]), pixels / 100) << "page " << p + 1;
    // Nothing cut off: the ink reaches as far in every direction.
    const qvx::test::InkBox mine = qvx::test::BoxWhere(ours[p], qvx::test::IsInk);
    const qvx::test::InkBox direct = qvx::test::BoxWhere(theirs[p], qvx::test::IsInk);
    for (const auto& [edge, a, b] : {std::tuple{"left", mine.left, direct.left}, {"top", mine.top, direct.top},
                                      {"right", mine.right, direct.right}, {"bottom", mine.bottom, direct.bottom}})
      EXPECT_NEAR(a, b, kEdgeTolerance) << edge << " edge of page " << p + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Producers, PrintCorpus, testing::ValuesIn(Producers()),
                         [](const testing::TestParamInfo<Producer>& info) { return std::string(info.param.name); });

}  // namespace
