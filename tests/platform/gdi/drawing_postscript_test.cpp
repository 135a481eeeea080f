// The PostScript that printer contexts draw with, rendered by Ghostscript: text ink where the
// measurements say and where the raster contexts put it, compact pages, glyphs defined once.
#include <gtest/gtest.h>
#include <wingdi.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

#include "drawing_fixture.h"
#include "gdi/raster_dc.h"

using namespace qvx::gdi::testing;

namespace {

constexpr int kDpi = 300;
constexpr int kWidth = 900;
constexpr int kHeight = 600;

HFONT MakeFont(LONG height, LONG escapement, LONG weight = FW_NORMAL, const char16_t* face = u"Arial") {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfWeight = weight;
  std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
  return CreateFontIndirectW(&lf);
}

void Draw(HDC hdc, HFONT font, int x, int y, std::u16string_view text) {
  HGDIOBJ old = SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);
  TextOutW(hdc, x, y, text.data(), static_cast<int>(text.size()));
  SelectObject(hdc, old);
}

struct Case {
  const char* name;
  LONG height;
  LONG weight;
  const char16_t* face;
  const char16_t* text;
};
// gtest shows a parameter by its bytes unless told otherwise; the name is what identifies a case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }


class PostScriptText : public ::testing::TestWithParam<Case> {};

TEST_P(PostScriptText, InkLiesInTheMeasuredBoxAndMatchesTheRaster) {
  const Case& c = GetParam();
  HFONT font = MakeFont(c.height, 0, c.weight, c.face);
  const int x = 40, y = 100;

  PaperDc paper(kWidth, kHeight, kDpi);
  HGDIOBJ old = SelectObject(paper.hdc, font);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(paper.hdc, c.text, static_cast<int>(std::char_traits<char16_t>::length(c.text)),
                                    &extent));
  SelectObject(paper.hdc, old);
  Draw(paper.hdc, font, x, y, c.text);
  const Picture printed = RenderPostScript(paper.Document(), kDpi);
  ASSERT_EQ(printed.width, kWidth);

  HDC raster = qvx::gdi::CreateRasterDc(kWidth, kHeight, kDpi);
  Draw(raster, font, x, y, c.text);
  const InkBox rastered = RasterPicture(raster).Ink();
  DeleteDC(raster);

  const InkBox ink = printed.Ink();
  ASSERT_GT(ink.count, 0);
  // Inside the cell that the measurement gives, with a pixel of slack for rounding.
  EXPECT_GE(ink.left, x - 1);
  EXPECT_LE(ink.right, x + extent.cx + 1);
  EXPECT_GE(ink.top, y - 1);
  EXPECT_LE(ink.bottom, y + extent.cy + 1);
  // Both ends of the text reach close to the ends of the measured advance.
  EXPECT_LE(ink.left - x, extent.cy / 4);
  EXPECT_GE(ink.right, x + extent.cx - extent.cy / 4);
  // The same outlines at the same places as on a raster context.
  EXPECT_NEAR(ink.left, rastered.left, 2);
  EXPECT_NEAR(ink.right, rastered.right, 2);
  EXPECT_NEAR(ink.top, rastered.top, 2);
  EXPECT_NEAR(ink.bottom, rastered.bottom, 2);
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Faces, PostScriptText,
                         ::testing::Values(Case{"ArialWords", -60, FW_NORMAL, u"Arial", u"Hxg Watermark"},
                                           Case{"BoldCellHeight", 80, FW_BOLD, u"Arial", u"CONFIDENTIAL"},
                                           Case{"Serif", -50, FW_NORMAL, u"Times New Roman", u"Tiffany (ÅÉß)"},
                                           Case{"Mono", -40, FW_NORMAL, u"Courier New", u"[qvx] 1,234.50"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PostScriptDrawing, RotatedTextRunsUpAlongItsBaseline) {
  HFONT font = MakeFont(-60, 450);
  PaperDc paper(kWidth, kHeight, kDpi);
  Draw(paper.hdc, font, 100, 500, u"MMMMMMMMMM");
  const Picture printed = RenderPostScript(paper.Document(), kDpi);
  HDC raster = qvx::gdi::CreateRasterDc(kWidth, kHeight, kDpi);
  Draw(raster, font, 100, 500, u"MMMMMMMMMM");
  const InkBox rastered = RasterPicture(raster).Ink();
  DeleteDC(raster);
  const InkBox ink = printed.Ink();
  // Forty-five degrees counter-clockwise: the text climbs to the right of its start.
  EXPECT_GT(ink.right - ink.left, 300);
  EXPECT_LT(ink.top, 500 - 250);
  EXPECT_NEAR(ink.left, rastered.left, 2);
  EXPECT_NEAR(ink.top, rastered.top, 2);
  EXPECT_NEAR(ink.right, rastered.right, 2);
  EXPECT_NEAR(ink.bottom, rastered.bottom, 2);
  DeleteObject(font);
}

TEST(PostScriptDrawing, ClippedTextLeavesNoInkOutsideTheClip) {
  HFONT font = MakeFont(-80, 0);
  PaperDc paper(kWidth, kHeight, kDpi);
  HGDIOBJ old = SelectObject(paper.hdc, font);
  const RECT clip{0, 0, 200, kHeight};
  ExtTextOutW(paper.hdc, 20, 100, ETO_CLIPPED, &clip, u"WWWWWWWWWW", 10, nullptr);
  SelectObject(paper.hdc, old);
  const Picture printed = RenderPostScript(paper.Document(), kDpi);
  EXPECT_GT(printed.InkIn({0, 0, 200, kHeight}).count, 0);
  EXPECT_EQ(printed.InkIn({200, 0, kWidth, kHeight}).count, 0);
  DeleteObject(font);
}

TEST(PostScriptDrawing, TextPagesStayCompactAndGlyphsAreDefinedOnce) {
  HFONT font = MakeFont(-50, 0, FW_NORMAL, u"Courier New");
  PaperDc paper(5100, 6600, 600);
  HGDIOBJ old = SelectObject(paper.hdc, font);
  const std::u16string line = u"The quick brown fox jumps over the lazy dog; 0123456789 (and more).";
  for (int row = 0; row < 60; ++row) TextOutW(paper.hdc, 300, 300 + row * 100, line.data(), static_cast<int>(line.size()));
  SelectObject(paper.hdc, old);
  const std::string page = *paper.postscript;
  size_t definitions = 0;
  for (size_t at = page.find("] Qg\n"); at != std::string::npos; at = page.find("] Qg\n", at + 1)) ++definitions;
  // One definition per distinct character of the line (the blank too).
  EXPECT_EQ(definitions, std::set<char16_t>(line.begin(), line.end()).size());
  // Sixty lines of text (on opaque backgrounds, the default) cost little more than their characters.
  const size_t pageStart = page.find("Qge\n");
  ASSERT_NE(pageStart, std::string::npos);
  const size_t text = page.size() - pageStart;
  EXPECT_LT(text, 60 * line.size() * 2);
  DeleteObject(font);
}

}  // namespace
