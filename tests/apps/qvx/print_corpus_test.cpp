// Documents as other programs make them (text formatters, TeX and LaTeX, DocBook, cairo, Ghostscript's
// converters) and PDFs that Debian ships, printed through qvx print and by Ghostscript directly:
// every page matches (same count, same order, ink within 1% of the pixels at 72 dpi), fitted onto
// the Demo printer's Letter paper where the document's pages have another size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "print_watermark_support.h"

namespace {

using qvx::test::Page;

// Pixels at 72 dpi by which the two prints' ink may reach less or further.
constexpr int kEdgeTolerance = 3;

// Pages compared of each document (every page is counted): enough for a producer's layouts, few
// enough that long manuals keep the test fast.
constexpr size_t kComparedPages = 6;

// The Demo printer's Letter paper at 72 dpi.
constexpr int kPaperWidth = 612, kPaperHeight = 792;

// A page no larger than the paper as the printer places it: at its own size, centred, turned a
// quarter (its top to the left) when it is landscape. Ghostscript's own fitting would enlarge it to
// fill the paper, so for these pages the direct print is Ghostscript's page at its own size, placed
// so; a page larger than the paper is shrunk by both alike and has no placement here.
std::optional<Page> PlacedOnPaper(const Page& page) {
  const bool landscape = page.width() > page.height();
  const int width = landscape ? page.height() : page.width();
  const int height = landscape ? page.width() : page.height();
  if (width > kPaperWidth || height > kPaperHeight) return std::nullopt;
  // A centre on a half point falls, in Ghostscript's raster of the job, on the next pixel.
  const int left = (kPaperWidth - width + 1) / 2, top = (kPaperHeight - height + 1) / 2;
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(kPaperWidth) * kPaperHeight * 3);
  for (int y = 0; y < kPaperHeight; ++y)
    for (int x = 0; x < kPaperWidth; ++x) {
      const int px = x - left, py = y - top;
      const qvx::test::Rgb c = landscape ? page.At(height - 1 - py, px) : page.At(px, py);
      pixels.insert(pixels.end(), {c.r, c.g, c.b});
    }
  return Page(kPaperWidth, kPaperHeight, std::move(pixels));
}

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

// LaTeX: two pages of sections, a display formula, a table, a list and a rule. The list's bullet
// comes from a font that TeX has only as METAFONT source, so dvips prints it as a bitmap font.
std::string LaTeX(const std::string& paper) {
  return "\\documentclass[" + paper + ",11pt]{article}\n\\begin{document}\n\\section{Introduction}\n"
         "The quick brown fox jumps over the lazy dog. Einstein wrote $E = mc^2$, and\n"
         "\\[ \\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}. \\]\n"
         "\\begin{tabular}{|l|r|}\\hline Item & Count \\\\\\hline Pages & 2 \\\\ Tables & 1 \\\\\\hline\\end{tabular}\n"
         "\\begin{itemize}\\item First point \\item Second point\\end{itemize}\n\\newpage\n"
         "\\section{Second page}\n\\LaTeX{} set this page. \\rule{4cm}{4pt}\n\\end{document}\n";
}

const std::string kDocBookManpages = "/usr/share/xml/docbook/stylesheet/docbook-xsl/manpages/docbook.xsl";

// DocBook: a reference page, which the DocBook stylesheets turn into a manual page for groff.
const std::string kDocBook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<refentry id=\"sample\">\n"
    "<refmeta><refentrytitle>sample</refentrytitle><manvolnum>1</manvolnum>"
    "<refmiscinfo class=\"source\">qvx</refmiscinfo>"
    "<refmiscinfo class=\"manual\">Sample Manual</refmiscinfo></refmeta>\n"
    "<refnamediv><refname>sample</refname><refpurpose>a page for printing</refpurpose></refnamediv>\n"
    "<refsynopsisdiv><cmdsynopsis><command>sample</command><arg choice=\"opt\"><option>-v</option></arg>"
    "<arg choice=\"plain\"><replaceable>file</replaceable></arg></cmdsynopsis></refsynopsisdiv>\n"
    "<refsect1><title>Description</title><para>Every page of a manual carries its header at the top.</para>"
    "<variablelist><varlistentry><term><option>-v</option></term><listitem><para>Says more.</para></listitem>"
    "</varlistentry></variablelist></refsect1>\n"
    "<refsect1><title>Author</title><para>The qvx developers.</para></refsect1>\n</refentry>\n";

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

// Where Debian's documentation keeps the PDFs that texlive-base ships.
const std::string kTeXLiveDoc = "/usr/share/doc/texlive-doc/";

struct Producer {
  const char* name;
  std::vector<std::string> needs;  // programs, and files by absolute path, that must be there
  const char* packages;            // the Debian packages that bring them
  const char* source;              // what the producer reads, written from a source above; none for a shipped PDF
  std::string contents;
  std::string document;  // what it makes, in the test's folder, or the shipped file itself
  std::string command;   // run in the test's folder
};

// A PDF as a Debian package ships it, printed as it stands.
Producer Shipped(const char* name, const std::string& path) {
  return {name, {path}, "texlive-base", nullptr, "", path, ""};
}

std::vector<Producer> Producers() {
  return {
      {"enscript", {"enscript"}, "enscript", "text.txt", kText, "enscript.ps",
       "enscript -q -M Letter -p enscript.ps text.txt"},
      {"a2ps", {"a2ps"}, "a2ps", "text.txt", kText, "a2ps.ps", "a2ps -q --medium=Letter -o a2ps.ps text.txt"},
      {"groff_letter", {"groff"}, "groff-base", "page.man", kManual, "groff.ps",
       "groff -man -Tps -dpaper=letter -P-pletter page.man > groff.ps"},
      {"groff_a4", {"groff"}, "groff-base", "page.man", kManual, "groff-a4.ps",
       "groff -man -Tps -dpaper=a4 -P-pa4 page.man > groff-a4.ps"},
      {"ps2pdf", {"ps2pdf"}, "ghostscript", "page.ps", kPostScript, "ps2pdf.pdf",
       "ps2pdf -sPAPERSIZE=letter page.ps ps2pdf.pdf"},
      {"pdf2ps", {"pdf2ps"}, "ghostscript", "page.ps", kPostScript, "pdf2ps.ps",
       "ps2pdf -sPAPERSIZE=letter page.ps page.pdf && pdf2ps page.pdf pdf2ps.ps"},
      {"cairo_pdf_wide", {"rsvg-convert"}, "librsvg2-bin", "wide.svg", Svg(1843, 680), "cairo-wide.pdf",
       "rsvg-convert -f pdf -o cairo-wide.pdf wide.svg"},
      {"cairo_ps_wide", {"rsvg-convert"}, "librsvg2-bin", "wide.svg", Svg(1843, 680), "cairo-wide.ps",
       "rsvg-convert -f ps -o cairo-wide.ps wide.svg"},
      {"dvips", {"tex", "dvips"}, "texlive-base", "story.tex", kTeX, "dvips.ps",
       "tex -interaction=batchmode story.tex > /dev/null && dvips -q -t letter -o dvips.ps story.dvi"},
      {"dvips_a4", {"tex", "dvips"}, "texlive-base", "story.tex", kTeX, "dvips-a4.ps",
       "tex -interaction=batchmode story.tex > /dev/null && dvips -q -t a4 -o dvips-a4.ps story.dvi"},
      {"latex_dvips", {"latex", "dvips"}, "texlive-latex-base", "report.tex", LaTeX("letterpaper"), "latex.ps",
       "latex -interaction=batchmode report.tex > /dev/null && dvips -q -t letter -o latex.ps report.dvi"},
      {"pdflatex_a4", {"pdflatex"}, "texlive-latex-base", "report.tex", LaTeX("a4paper"), "report.pdf",
       "pdflatex -interaction=batchmode report.tex > /dev/null"},
      {"docbook_man", {"xsltproc", kDocBookManpages, "groff"}, "xsltproc docbook-xsl groff-base", "sample.xml",
       kDocBook, "docbook.ps",
       "xsltproc --nonet " + kDocBookManpages +
           " sample.xml && groff -man -Tps -dpaper=letter -P-pletter sample.1 > docbook.ps"},
      {"cairo_ps_landscape", {"rsvg-convert"}, "librsvg2-bin", "landscape.svg", Svg(792, 612), "cairo-landscape.ps",
       "rsvg-convert -f ps -o cairo-landscape.ps landscape.svg"},
      // Debian's documentation, each file from another producer, on letter, A4 and odd sizes.
      Shipped("debian_distiller_letter", kTeXLiveDoc + "support/makeindex/makeindex.pdf"),
      Shipped("debian_context_a4", kTeXLiveDoc + "generic/hyph-utf8/hyph-utf8.pdf"),
      Shipped("debian_pdftex_letter", kTeXLiveDoc + "generic/iftex/iftex.pdf"),
      Shipped("debian_distiller_landscape", kTeXLiveDoc + "pdftex/samplepdftex/pic.pdf"),
      Shipped("debian_pstill_small", kTeXLiveDoc + "dvipdfm/something.pdf"),
      Shipped("debian_xdvipdfmx_a4", kTeXLiveDoc + "support/texdoc/texdoc.pdf"),
      Shipped("debian_dvipdfm_a4", kTeXLiveDoc + "dvipdfm/dvipdfm.pdf"),
  };
}

void PrintTo(const Producer& producer, std::ostream* out) { *out << producer.name; }

class PrintCorpus : public testing::TestWithParam<Producer>, public qvx::test::PrintTest {};

TEST_P(PrintCorpus, EveryPageMatchesGhostscriptsOwnPrint) {
  const Producer& producer = GetParam();
  if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  for (const std::string& need : producer.needs) {
    const bool present = need.front() == '/' ? std::filesystem::exists(need)
                                             : std::system(("command -v " + need + " > /dev/null 2>&1").c_str()) == 0;
    if (!present) GTEST_SKIP() << need << " is missing: install " << producer.packages;
  }
  const std::filesystem::path document = *this / producer.document;
  if (producer.source) {
    qvx::test::WriteFile(*this / producer.source, producer.contents);
    // TeX makes the bitmap fonts it lacks (LaTeX's bullet, for one) into the test's folder, not the home folder.
    const std::string made = "cd " + root().string() + " && export TEXMFVAR=" + root().string() + "/texmf-var && (" +
                             producer.command + ") > /dev/null 2>&1";
    ASSERT_EQ(0, std::system(made.c_str())) << producer.command;
  }

  const qvx::test::RunResult run = Print("job.prn", {document.string()});
  ASSERT_EQ(0, run.status) << run.err;
  const std::vector<Page> ours = Render("job.prn", 72);
  const std::vector<Page> fitted = qvx::test::RenderWithGhostscript(
      document, *this / "fitted", 72, {"-sPAPERSIZE=letter", "-dFIXEDMEDIA", "-dPSFitPage"});
  const std::vector<Page> natural = qvx::test::RenderWithGhostscript(document, *this / "natural", 72, {});
  ASSERT_FALSE(fitted.empty());
  ASSERT_EQ(fitted.size(), natural.size());
  ASSERT_EQ(fitted.size(), ours.size());
  for (size_t p = 0; p < std::min(ours.size(), kComparedPages); ++p) {
    const Page direct = PlacedOnPaper(natural[p]).value_or(fitted[p]);
    const int pixels = ours[p].width() * ours[p].height();
    EXPECT_LE(qvx::test::InkDifference(ours[p], direct), pixels / 100) << "page " << p + 1;
    // Nothing cut off: the ink reaches as far in every direction.
    const qvx::test::InkBox mine = qvx::test::BoxWhere(ours[p], qvx::test::IsInk);
    const qvx::test::InkBox theirs = qvx::test::BoxWhere(direct, qvx::test::IsInk);
    for (const auto& [edge, a, b] : {std::tuple{"left", mine.left, theirs.left}, {"top", mine.top, theirs.top},
                                      {"right", mine.right, theirs.right}, {"bottom", mine.bottom, theirs.bottom}})
      EXPECT_NEAR(a, b, kEdgeTolerance) << edge << " edge of page " << p + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Producers, PrintCorpus, testing::ValuesIn(Producers()),
                         [](const testing::TestParamInfo<Producer>& info) { return std::string(info.param.name); });

}  // namespace
