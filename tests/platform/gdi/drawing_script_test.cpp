// Text in any script: characters the selected face lacks come from a face that has them, joining
// scripts are shaped, right-to-left runs come out in visual order, on raster and printer contexts
// alike.
#include <gtest/gtest.h>
#include <wingdi.h>

#include <ostream>
#include <string>

#include "drawing_fixture.h"
#include "gdi/raster_dc.h"

using namespace qvx::gdi::testing;

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 160;
constexpr int kDpi = 96;

HFONT MakeFont(const char16_t* face, LONG height = -40) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
  return CreateFontIndirectW(&lf);
}

std::u16string FaceOf(HDC hdc) {
  WCHAR name[LF_FACESIZE] = {};
  GetTextFaceW(hdc, LF_FACESIZE, name);
  return name;
}

struct Drawn {
  Picture picture;
  SIZE extent{};
};

// text drawn with its baseline from (20, 100) in face on a fresh raster context, with its measured
// extent.
Drawn DrawRaster(const char16_t* face, std::u16string_view text) {
  HDC hdc = qvx::gdi::CreateRasterDc(kWidth, kHeight, kDpi);
  HFONT font = MakeFont(face);
  HGDIOBJ old = SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_BASELINE);
  Drawn drawn;
  GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &drawn.extent);
  ExtTextOutW(hdc, 20, 100, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  drawn.picture = RasterPicture(hdc);
  SelectObject(hdc, old);
  DeleteObject(font);
  DeleteDC(hdc);
  return drawn;
}

// Skips the test when face is not installed (fontconfig would answer with another).
bool Installed(const char16_t* face) {
  HDC hdc = qvx::gdi::CreateRasterDc(8, 8, kDpi);
  HFONT font = MakeFont(face);
  HGDIOBJ old = SelectObject(hdc, font);
  const bool installed = FaceOf(hdc) == face;
  SelectObject(hdc, old);
  DeleteObject(font);
  DeleteDC(hdc);
  return installed;
}

// Text, and a reference that must draw and measure exactly alike: the characters in the face that
// has them, or the visual form of shaped text held left to right by an override (LRO ... PDF).
struct AlikeCase {
  const char* name;
  const char16_t* face;
  const char16_t* text;
  const char16_t* referenceFace;
  const char16_t* reference;
};
void PrintTo(const AlikeCase& c, std::ostream* out) { *out << c.name; }

class TextInAnyScript : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(TextInAnyScript, DrawsAndMeasuresAsItsReference) {
  const AlikeCase& c = GetParam();
  if (!Installed(c.referenceFace)) GTEST_SKIP() << "the reference's font is not installed";
  const Drawn drawn = DrawRaster(c.face, c.text);
  const Drawn reference = DrawRaster(c.referenceFace, c.reference);
  ASSERT_GT(reference.picture.Ink().count, 0);
  EXPECT_EQ(drawn.extent.cx, reference.extent.cx);
  EXPECT_TRUE(drawn.picture.gray == reference.picture.gray) << "not drawn as the reference";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TextInAnyScript,
    ::testing::Values(
        // Characters the selected face lacks, from the face fontconfig ranks first among those
        // that have them.
        AlikeCase{"CheckMarksAndStars", u"Liberation Sans", u"\u2713\u2717\u2605\u2606", u"DejaVu Sans",
                  u"\u2713\u2717\u2605\u2606"},
        AlikeCase{"ArabicFallsBack", u"Liberation Mono", u"\u0645\u0631\u062D\u0628\u0627", u"DejaVu Sans Mono",
                  u"\u0645\u0631\u062D\u0628\u0627"},
        AlikeCase{"Chinese", u"Liberation Serif", u"\u4E2D\u6587\u6253\u5370", u"Droid Sans Fallback",
                  u"\u4E2D\u6587\u6253\u5370"},
        AlikeCase{"Kana", u"Liberation Mono", u"\u304B\u306A\u30AB\u30CA", u"Droid Sans Fallback",
                  u"\u304B\u306A\u30AB\u30CA"},
        // Right-to-left runs in visual order.
        AlikeCase{"HebrewWord", u"Liberation Sans", u"\u05E9\u05DC\u05D5\u05DD", u"Liberation Sans",
                  u"\u202D\u05DD\u05D5\u05DC\u05E9\u202C"},
        // Numbers keep their own order inside a right-to-left run.
        AlikeCase{"HebrewWithNumber", u"Liberation Sans", u"\u05D0\u05D1 12", u"Liberation Sans",
                  u"\u202D12 \u05D1\u05D0\u202C"},
        // Brackets turn round with the run.
        AlikeCase{"HebrewInBrackets", u"Liberation Sans", u"\u05D0(\u05D1)", u"Liberation Sans",
                  u"\u202D(\u05D1)\u05D0\u202C"},
        AlikeCase{"LatinAroundHebrew", u"Liberation Sans", u"ab \u05D0\u05D1\u05D2 cd", u"Liberation Sans",
                  u"ab \u202D\u05D2\u05D1\u05D0\u202C cd"},
        // Three beh join: final, medial and initial forms from the right.
        AlikeCase{"ArabicJoins", u"DejaVu Sans", u"\u0628\u0628\u0628", u"DejaVu Sans",
                  u"\u202D\uFE90\uFE92\uFE91\u202C"},
        AlikeCase{"ArabicLamAlef", u"DejaVu Sans", u"\u0644\u0627", u"DejaVu Sans", u"\u202D\uFEFB\u202C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextInAnyScript, OneLineMixesTheFaces) {
  if (!Installed(u"DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Drawn mixed = DrawRaster(u"Liberation Sans", u"ok \u2713");
  const Drawn latin = DrawRaster(u"Liberation Sans", u"ok ");
  const Drawn mark = DrawRaster(u"DejaVu Sans", u"\u2713");
  // Each width is rounded on its own.
  EXPECT_NEAR(mixed.extent.cx, latin.extent.cx + mark.extent.cx, 1);
  // Left of the check mark, the Latin face's letters exactly; then the mark, but for the edge pixels
  // that its place between pixels shades differently.
  const RECT letters{0, 0, 20 + latin.extent.cx - 1, kHeight};
  EXPECT_EQ(mixed.picture.InkIn(letters).count, latin.picture.Ink().count);
  EXPECT_NEAR(mixed.picture.Ink().count, latin.picture.Ink().count + mark.picture.Ink().count, 10);
}

TEST(TextInAnyScript, CombiningMarksSitOnTheirLetters) {
  // A capital E and a combining acute accent draw as the precomposed letter: the accent is raised
  // above the capital.
  const Drawn combined = DrawRaster(u"DejaVu Sans", u"E\u0301");
  const Drawn precomposed = DrawRaster(u"DejaVu Sans", u"\u00C9");
  EXPECT_EQ(combined.extent.cx, precomposed.extent.cx);
  const InkBox a = combined.picture.Ink();
  const InkBox b = precomposed.picture.Ink();
  EXPECT_NEAR(a.left, b.left, 1);
  EXPECT_NEAR(a.right, b.right, 1);
  EXPECT_NEAR(a.top, b.top, 1);
  EXPECT_NEAR(a.bottom, b.bottom, 1);
}

TEST(TextInAnyScript, PrintsAsOnTheRaster) {
  if (!Installed(u"DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  // Hebrew, Arabic and a mark from two faces on one printed line, at the raster's places.
  constexpr int kPrintDpi = 300;
  const std::u16string text = u"ab \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u2713 e\u0301";
  HFONT font = MakeFont(u"Liberation Sans", -60);
  PaperDc paper(900, 300, kPrintDpi);
  HGDIOBJ old = SelectObject(paper.hdc, font);
  SetBkMode(paper.hdc, TRANSPARENT);
  TextOutW(paper.hdc, 40, 100, text.data(), static_cast<int>(text.size()));
  SelectObject(paper.hdc, old);
  const Picture printed = RenderPostScript(paper.Document(), kPrintDpi);

  HDC raster = qvx::gdi::CreateRasterDc(900, 300, kPrintDpi);
  old = SelectObject(raster, font);
  SetBkMode(raster, TRANSPARENT);
  TextOutW(raster, 40, 100, text.data(), static_cast<int>(text.size()));
  SelectObject(raster, old);
  const Picture rastered = RasterPicture(raster);
  DeleteDC(raster);
  DeleteObject(font);

  ASSERT_EQ(printed.width, 900);
  const InkBox p = printed.Ink();
  const InkBox r = rastered.Ink();
  EXPECT_NEAR(p.left, r.left, 2);
  EXPECT_NEAR(p.right, r.right, 2);
  EXPECT_NEAR(p.top, r.top, 2);
  EXPECT_NEAR(p.bottom, r.bottom, 2);
  // Column by column, ink where the raster has it: every glyph at its place, none of them a box.
  // Ghostscript inks every pixel a glyph touches, so its strokes come out a little heavier.
  for (int x = 0; x < 900; x += 30) {
    const RECT band{x, 0, x + 30, 300};
    const long expected = rastered.InkIn(band).count;
    const long found = printed.InkIn(band).count;
    EXPECT_GE(found, expected * 9 / 10) << "columns " << x << " to " << x + 30;
    EXPECT_LE(found, expected * 3 / 2 + 20) << "columns " << x << " to " << x + 30;
  }
}

}  // namespace
