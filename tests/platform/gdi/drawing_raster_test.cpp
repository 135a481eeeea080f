// Drawing on raster contexts: rotated text along its baseline, outline text through a path,
// clipping, word-broken text inside its rectangle, and exact rectangles.
#include <gtest/gtest.h>
#include <wingdi.h>
#include <winuser.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "drawing_fixture.h"
#include "gdi/raster_dc.h"

using namespace qvx::gdi::testing;

namespace {

// Gives each test a white 400 by 400 context at 96 dpi, where one unit is one pixel, so
// coordinates passed to drawing calls can be compared with ink boxes directly.
class RasterDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    hdc = qvx::gdi::CreateRasterDc(kSize, kSize, 96);
    // Text then paints its glyphs alone, without filling the cells behind them.
    SetBkMode(hdc, TRANSPARENT);
  }
  void TearDown() override {
    // DeleteObject refuses a selected font, so a stock font takes its place first.
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    if (font != nullptr) DeleteObject(font);
    DeleteDC(hdc);
  }
  // The font stays selected until TearDown, which deletes the one held in the member; call this at
  // most once in a test.
  void UseFont(LONG height, LONG escapement = 0) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"Arial", 5);
    font = CreateFontIndirectW(&lf);
    SelectObject(hdc, font);
  }
  static constexpr int kSize = 400;
  HDC hdc = nullptr;
  HFONT font = nullptr;
};

TEST_F(RasterDrawing, TextAt45DegreesPutsInkAlongTheRisingLine) {
  UseFont(-30, 450);
  TextOutW(hdc, 50, 350, u"MMMMMMMMMMMM", 12);
  const Picture picture = RasterPicture(hdc);
  // Sample squares along the direction (cos 45, -sin 45) from the start, just below the baseline's
  // top: inked near the line, blank far from it on either side.
  long near = 0, far = 0;
  // Nine samples, d from 30 to 270. For d = 30 the offset is 21, so the square is centred on (50 +
  // 21 + 10, 350 - 21 + 10) = (81, 339). The far squares are shifted by equal amounts in x and y,
  // which is at right angles to the rising line.
  for (int d = 30; d < 300; d += 30) {
    const int cx = 50 + static_cast<int>(d * std::cos(M_PI / 4)) + 10;
    const int cy = 350 - static_cast<int>(d * std::sin(M_PI / 4)) + 10;
    near += picture.InkIn({cx - 8, cy - 8, cx + 8, cy + 8}).count;
    far += picture.InkIn({cx + 60, cy + 60, cx + 76, cy + 76}).count;
    far += picture.InkIn({cx - 76, cy - 76, cx - 60, cy - 60}).count;
  }
  // The nine squares of 16 by 16 hold 2304 pixels, so this asks for about a sixth of them to be
  // inked.
  EXPECT_GT(near, 400);
  EXPECT_EQ(far, 0);
  const InkBox ink = picture.Ink();
  // Twelve letters of about 25 pixels run some 300 along the line, which is about 212 both up and
  // to the right; 200 leaves a margin.
  EXPECT_LT(ink.top, 350 - 200);
  EXPECT_GT(ink.right, 50 + 200);
}

// Between BeginPath and EndPath the text is recorded as outlines instead of being painted.
// StrokePath then draws these with the current pen, so the inside of the letter stays empty.
TEST_F(RasterDrawing, OutlineTextThroughAPathInksOnlyTheEdges) {
  UseFont(-300);
  ASSERT_TRUE(BeginPath(hdc));
  TextOutW(hdc, 100, 20, u"I", 1);
  ASSERT_TRUE(EndPath(hdc));
  EXPECT_EQ(GetPixel(hdc, 0, 0), RGB(255, 255, 255));  // nothing drawn while the path was built
  // The stock DC_PEN takes its colour from SetDCPenColor, so no pen has to be created and deleted.
  SelectObject(hdc, GetStockObject(DC_PEN));
  SetDCPenColor(hdc, RGB(0, 0, 0));
  ASSERT_TRUE(StrokePath(hdc));
  EXPECT_FALSE(StrokePath(hdc));  // the path is used up
  const Picture outlined = RasterPicture(hdc);
  const InkBox stem = outlined.Ink();
  ASSERT_GT(stem.count, 0);
  // The stem's middle stays white; filled text would be black there.
  const int mx = (stem.left + stem.right) / 2, my = (stem.top + stem.bottom) / 2;
  EXPECT_EQ(outlined.InkIn({mx - 3, my - 3, mx + 3, my + 3}).count, 0);
  TextOutW(hdc, 100, 20, u"I", 1);
  // The same text drawn without a path fills the stem, so all 6 * 6 = 36 pixels of the square are
  // black. This shows that the empty square above lay inside the letter.
  EXPECT_EQ(RasterPicture(hdc).InkIn({mx - 3, my - 3, mx + 3, my + 3}).count, 36);
}

TEST_F(RasterDrawing, ClipRegionsAndClippedTextStayInside) {
  UseFont(-60);
  HRGN left = CreateRectRgn(0, 0, 150, kSize);
  SelectClipRgn(hdc, left);
  DeleteObject(left);  // the context keeps its own copy
  TextOutW(hdc, 10, 10, u"WWWWWWWWWW", 10);
  const RECT box{0, 200, 100, 300};
  // Two clips apply at once: the region ends at x = 150 and this rectangle at x = 100. Ink between
  // 100 and 150 in these rows would mean that the rectangle was ignored.
  ExtTextOutW(hdc, 10, 210, ETO_CLIPPED, &box, u"WWWWWWWWWW", 10, nullptr);
  const Picture picture = RasterPicture(hdc);
  EXPECT_GT(picture.InkIn({0, 0, 150, 100}).count, 0);
  EXPECT_EQ(picture.InkIn({150, 0, kSize, kSize}).count, 0);
  EXPECT_GT(picture.InkIn({0, 200, 100, 300}).count, 0);
  EXPECT_EQ(picture.InkIn({100, 200, 150, 300}).count, 0);
  // A null region removes the clip; the next text then has to reach beyond x = 150.
  SelectClipRgn(hdc, nullptr);
  TextOutW(hdc, 10, 100, u"WWWWWWWWWW", 10);
  EXPECT_GT(RasterPicture(hdc).InkIn({150, 100, kSize, 200}).count, 0);
}

TEST_F(RasterDrawing, DrawTextBreaksWordsInsideTheRectangle) {
  UseFont(-16);
  const std::u16string text = u"A long comment for the fax cover page that must wrap between words inside its box.";
  // The width of 200 sets where lines break. The bottom starts equal to the top because
  // DT_CALCRECT works it out and writes it back.
  RECT measured{20, 20, 220, 20};
  const int height = DrawTextW(hdc, text.c_str(), -1, &measured, DT_WORDBREAK | DT_CALCRECT);
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  EXPECT_GE(height, 3 * tm.tmHeight);  // several lines
  // Lines follow each other at exactly the cell height, without external leading, so the total is
  // a whole multiple of it.
  EXPECT_EQ(height % tm.tmHeight, 0);
  EXPECT_LE(measured.right, 220);
  EXPECT_EQ(measured.bottom, 20 + height);
  EXPECT_EQ(RasterPicture(hdc).Ink().count, 0);  // measuring draws nothing

  RECT box{20, 20, 220, 380};
  // Drawing must break the lines where measuring did, so both calls return the same height.
  EXPECT_EQ(DrawTextW(hdc, text.c_str(), -1, &box, DT_WORDBREAK), height);
  const InkBox ink = RasterPicture(hdc).Ink();
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 220);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.bottom, 20 + height);
  EXPECT_GT(ink.bottom, 20 + height - tm.tmHeight);  // the last line is drawn too
}

// FillRect leaves out the right column and the bottom row: 10..30 by 20..25 is 20 * 5 = 100
// pixels.
TEST_F(RasterDrawing, RectanglesCoverExactlyTheirPixels) {
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT r;
  SetRect(&r, 10, 20, 30, 25);
  EXPECT_EQ(FillRect(hdc, &r, black), 1);
  const InkBox filled = RasterPicture(hdc).Ink();
  EXPECT_EQ(filled.left, 10);
  EXPECT_EQ(filled.top, 20);
  EXPECT_EQ(filled.right, 30);
  EXPECT_EQ(filled.bottom, 25);
  EXPECT_EQ(filled.count, 100);

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  // Right and bottom are exclusive here too. The one-pixel frame lies in columns 100 and 149 and
  // rows 100 and 119, which leaves 101..149 by 101..119 for the white brush.
  Rectangle(hdc, 100, 100, 150, 120);
  const Picture framed = RasterPicture(hdc);
  const InkBox frame = framed.InkIn({90, 90, 200, 200});
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 100);
  EXPECT_EQ(frame.right, 150);
  EXPECT_EQ(frame.bottom, 120);
  EXPECT_EQ(framed.InkIn({101, 101, 149, 119}).count, 0);  // white inside
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
}

TEST_F(RasterDrawing, SavesItsPictureAsPng) {
  // QVX_ROOT has to be set in the environment, as the path is built from it unchecked.
  const std::filesystem::path file = std::filesystem::path(getenv("QVX_ROOT")) / "preview.png";
  ASSERT_TRUE(qvx::gdi::SaveRasterPng(hdc, file));
  // A PNG signature alone takes eight bytes, so a larger file holds more than that.
  EXPECT_GT(std::filesystem::file_size(file), 8u);
  EXPECT_FALSE(qvx::gdi::SaveRasterPng(nullptr, file));
}

// A memory context starts with a default bitmap, which the first SelectObject returns. It has to
// be selected again before the test's own bitmap can be deleted.
TEST(MemoryContexts, DrawIntoTheSelectedBitmap) {
  HDC hdc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(hdc, 40, 30);
  HGDIOBJ original = SelectObject(hdc, bitmap);
  ASSERT_NE(original, nullptr);
  // The context takes its size from the selected bitmap.
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 40);
  RECT r{0, 0, 40, 30};
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The last pixel of the 40 by 30 bitmap, which shows that the fill reached both far edges.
  EXPECT_EQ(GetPixel(hdc, 39, 29), RGB(255, 255, 255));
  EXPECT_FALSE(DeleteObject(bitmap));
  SelectObject(hdc, original);
  EXPECT_TRUE(DeleteObject(bitmap));
  // A bitmap without any width is refused with null.
  EXPECT_EQ(CreateCompatibleBitmap(hdc, 0, 10), nullptr);
  DeleteDC(hdc);
}

}  // namespace
