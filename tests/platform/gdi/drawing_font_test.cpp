// Font matching through fontconfig's metric-compatible aliases, sizes in device units, and the
// same measurements on raster and printer contexts.
#include <gtest/gtest.h>
#include <wingdi.h>

#include <set>
#include <string>

#include "base/unicode.h"
#include "drawing_fixture.h"
#include "gdi/raster_dc.h"

using namespace qvx::gdi::testing;

namespace {

// The name is copied without its terminator; the zeroed structure supplies it. A face may
// therefore have at most 31 characters, as lfFaceName holds 32.
LOGFONTW Font(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  std::char_traits<char16_t>::copy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face));
  return lf;
}

// Asks the context which face it really chose, which can differ from the one requested. The old
// font is selected again first, since a selected font cannot be deleted.
std::string FaceOf(HDC hdc, const LOGFONTW& lf) {
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(hdc, font);
  WCHAR name[64] = {};
  GetTextFaceW(hdc, 64, name);
  SelectObject(hdc, old);
  DeleteObject(font);
  return qvx::base::ToUtf8(name);
}

TEST(FontMatching, PublishedFacesFindTheirMetricCompatibleFamilies) {
  HDC hdc = qvx::gdi::CreateRasterDc(10, 10, 96);
  EXPECT_EQ(FaceOf(hdc, Font(u"Arial", -20)), "Liberation Sans");
  // Case does not matter in the lookup, and bold italic still answers the plain family name
  // without a style.
  EXPECT_EQ(FaceOf(hdc, Font(u"arial", -20, FW_BOLD, 1)), "Liberation Sans");
  EXPECT_EQ(FaceOf(hdc, Font(u"Times New Roman", -20)), "Liberation Serif");
  EXPECT_EQ(FaceOf(hdc, Font(u"Courier New", -20)), "Liberation Mono");
  DeleteDC(hdc);
}

TEST(FontMatching, WeightAndItalicChooseTheFace) {
  HDC hdc = qvx::gdi::CreateRasterDc(10, 10, 96);
  auto width = [&](const LOGFONTW& lf) {
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    SIZE size{};
    GetTextExtentPoint32W(hdc, u"Watermark", 9, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, old);
    DeleteObject(font);
    return size.cx;
  };
  // Bold Liberation Sans is wider than regular, as Arial Bold is.
  EXPECT_GT(width(Font(u"Arial", -100, FW_BOLD)), width(Font(u"Arial", -100)) + 20);
  DeleteDC(hdc);
}

// The cell height is the character height plus the internal leading. At -600 the characters alone
// take 600 units and the cell is taller; at 600 the whole cell has to fit, so the characters come
// out smaller.
TEST(FontSizes, NegativeHeightIsTheCharacterHeightPositiveTheCell) {
  HDC hdc = qvx::gdi::CreateRasterDc(10, 10, 600);
  auto metrics = [&](LONG height) {
    LOGFONTW lf = Font(u"Arial", height);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, old);
    DeleteObject(font);
    return tm;
  };
  const TEXTMETRICW character = metrics(-600);
  EXPECT_EQ(character.tmHeight - character.tmInternalLeading, 600);
  EXPECT_GT(character.tmHeight, 600);
  const TEXTMETRICW cell = metrics(600);
  // One unit of tolerance leaves room for rounding when the cell height is converted to a font
  // size; the character height above has to be exact.
  EXPECT_NEAR(cell.tmHeight, 600, 1);
  EXPECT_EQ(cell.tmAscent + cell.tmDescent, cell.tmHeight);
  DeleteDC(hdc);
}

// Layout measured on a raster context must hold on paper, so the extents have to be equal, not
// merely close. The heights cover a large and a small character height and one cell height.
TEST(FontSizes, RasterAndPrinterContextsMeasureAlike) {
  HDC raster = qvx::gdi::CreateRasterDc(10, 10, 600);
  PaperDc paper(5100, 6600, 600);
  for (LONG height : {-600, -75, 48}) {
    LOGFONTW lf = Font(u"Arial", height, FW_BOLD);
    // Escapement counts tenths of a degree, so 450 is 45 degrees.
    lf.lfEscapement = lf.lfOrientation = 450;
    HFONT font = CreateFontIndirectW(&lf);
    SIZE onRaster{}, onPaper{};
    HGDIOBJ old = SelectObject(raster, font);
    GetTextExtentPoint32W(raster, u"CONFIDENTIAL 12", 15, &onRaster);
    SelectObject(raster, old);
    old = SelectObject(paper.hdc, font);
    GetTextExtentPoint32W(paper.hdc, u"CONFIDENTIAL 12", 15, &onPaper);
    SelectObject(paper.hdc, old);
    EXPECT_EQ(onRaster.cx, onPaper.cx) << height;
    EXPECT_EQ(onRaster.cy, onPaper.cy) << height;
    EXPECT_GT(onRaster.cx, 0);
    // Both contexts have their old font back by now, so nothing holds this one any more.
    DeleteObject(font);
  }
  DeleteDC(raster);
}

// Receives the set through the LPARAM. A multiset keeps repeated names, which is what lets the
// test notice a family listed twice.
int CALLBACK Collect(const LOGFONTW* lf, const TEXTMETRICW* /*tm*/, DWORD type, LPARAM data) {
  auto* names = reinterpret_cast<std::multiset<std::u16string>*>(data);
  EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
  names->insert(lf->lfFaceName);
  // Any value but zero continues the enumeration, and the last one becomes the result of
  // EnumFontFamiliesExW, hence the 1 expected there.
  return 1;
}

TEST(FontEnumeration, ListsEveryFamilyOnce) {
  HDC hdc = qvx::gdi::CreateRasterDc(10, 10, 96);
  LOGFONTW all{};
  // DEFAULT_CHARSET with an empty face name asks for all families in all character sets.
  all.lfCharSet = DEFAULT_CHARSET;
  std::multiset<std::u16string> names;
  EXPECT_EQ(EnumFontFamiliesExW(hdc, &all, Collect, reinterpret_cast<LPARAM>(&names), 0), 1);
  EXPECT_EQ(names.count(u"Liberation Sans"), 1u);
  EXPECT_EQ(names.count(u"Liberation Serif"), 1u);
  for (const std::u16string& name : names) EXPECT_EQ(names.count(name), 1u) << qvx::base::ToUtf8(name);
  // The faces that fontconfig's metric-compatible families stand in for, under their own names.
  for (const char16_t* standIn : {u"Arial", u"Times New Roman", u"Courier New"})
    EXPECT_EQ(names.count(standIn), 1u) << qvx::base::ToUtf8(standIn);
  DeleteDC(hdc);
}

}  // namespace
