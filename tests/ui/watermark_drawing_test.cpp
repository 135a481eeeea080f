// Watermark drawing checked on what it paints: a raster page of a known size and resolution,
// where the ink must land in the text box that the placement rules give.
#include <gtest/gtest.h>
#include <winbase.h>
#include <winuser.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "devmode_defaults.h"
#include "gdi/raster_dc.h"
#include "panelkit_strings_fixture.h"
#include "round_to_nearest.h"
#include "user/window_geometry.h"
#include "watermark_drawing.h"
#include "watermark_layout.h"

namespace {

using panelkit::DrawWatermark;
using panelkit::RoundToNearest;

// A letter page at 100 dpi: 850 by 1100 pixels, no unprintable border.
constexpr int kDpi = 100;
constexpr int kWidth = 850;
constexpr int kHeight = 1100;
// An arbitrary value that is not null. The drawing tests need a handle that passes the null check,
// not an installed printer.
const HANDLE kPrinter = reinterpret_cast<HANDLE>(0x1234);

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when empty
  bool empty() const { return right < left; }
  // Both edges count, so ink in column 10 alone has left and right 10 and width 1, while the
  // default empty box gives 0.
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// Finds the smallest box around every pixel that is not pure white, so the faint pixels at
// smoothed glyph edges count as ink too.
Box InkBox(HDC hdc, int width, int height) {
  // Starts inside out, so the first inked pixel sets all four sides and a page without ink stays
  // empty by the Box rule.
  Box box{width, height, -1, -1};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF pixel = GetPixel(hdc, x, y);
      if (pixel == RGB(255, 255, 255)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class WatermarkDrawing : public ui_test::PanelkitStrings {
 protected:
  // Several tests call TearDown and SetUp in a loop to get a white page. That also puts the
  // record, the device mode and the watermark back to their defaults, so a test has to make its
  // changes after SetUp, not before.
  void SetUp() override {
    PanelkitStrings::SetUp();
    hdc_ = qvx::gdi::CreateRasterDc(kWidth, kHeight, kDpi);
    ASSERT_NE(nullptr, hdc_);
    SetDevmodeDefaults(&record_);
    std::memset(&devmode_, 0, sizeof devmode_);
    devmode_.dmSize = sizeof devmode_;
    devmode_.dmOrientation = DMORIENT_PORTRAIT;
    devmode_.dmScale = 100;
    // The same resolution as the raster, so that one inch in the drawing is 100 pixels on the
    // page.
    devmode_.dmPrintQuality = kDpi;
    SetWatermarkDefaults(&spec_);
    // Six units: the five letters and the terminator.
    std::char_traits<char16_t>::copy(spec_.text, u"DRAFT", 6);
  }
  void TearDown() override {
    if (hdc_ != nullptr) DeleteDC(hdc_);
  }

  // Draws spec_ as it stands at the moment of the call, by default on the whole page at full size;
  // a test passes a cell and a scale for cell mode.
  int Draw(bool cellMode = false, const RECT* cell = nullptr, float scale = 1.0f) {
    return DrawWatermark(hdc_, kPrinter, &record_, &devmode_, &spec_, 1, cellMode, cell, scale);
  }

  // The extent of the watermark's text in the font that the drawing builds at this height.
  SIZE Extent(LONG height) {
    const LOGFONTW logFont = panelkit::WatermarkFont(spec_, height);
    const HFONT font = CreateFontIndirectW(&logFont);
    // Selecting the font is needed to measure with it. The previous one is put back before
    // DeleteObject, since a font must not be deleted while a context holds it, and the drawing
    // then starts from an unchanged context.
    const HGDIOBJ previous = SelectObject(hdc_, font);
    SIZE size{};
    GetTextExtentPoint32W(hdc_, spec_.text, static_cast<int>(std::char_traits<char16_t>::length(spec_.text)), &size);
    SelectObject(hdc_, previous);
    DeleteObject(font);
    return size;
  }

  Box Ink() { return InkBox(hdc_, kWidth, kHeight); }

  HDC hdc_ = nullptr;
  PluginDevmode record_{};
  DEVMODEW devmode_{};
  WatermarkSpec spec_{};
};

TEST(RoundToNearest, HalvesGoAwayFromZero) {
  const std::pair<double, int> cases[] = {{2.5, 3},  {-2.5, -3}, {-2.3, -2}, {-2.7, -3}, {2.49, 2},
                                          {0.0, 0},  {0.5, 1},   {-0.5, -1}, {18.72, 19}, {-0.49, 0}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(rounded, RoundToNearest(value)) << value;
  // Values that no int can hold have fixed results: NaN becomes 0, and anything too large in
  // either direction stops at the limit of int.
  EXPECT_EQ(0, RoundToNearest(std::nan("")));
  EXPECT_EQ(std::numeric_limits<int>::max(), RoundToNearest(1e300));
  EXPECT_EQ(std::numeric_limits<int>::min(), RoundToNearest(-HUGE_VAL));
}

TEST(WatermarkColor, IntensityLightensTowardWhite) {
  WatermarkSpec watermark{};
  SetWatermarkDefaults(&watermark);
  watermark.color = RGB(205, 205, 205);
  // The default intensity leaves the colour as it is stored.
  EXPECT_EQ(RGB(205, 205, 205), panelkit::WatermarkColor(watermark));
  watermark.intensity = 0;
  EXPECT_EQ(RGB(255, 255, 255), panelkit::WatermarkColor(watermark));
  watermark.color = RGB(0, 0, 0);
  watermark.intensity = 50;
  // Each channel c at intensity i works out as c * i / 100 + 255 * (100 - i) / 100, with the
  // fraction dropped: black at 50 gives 127.5, hence 127.
  EXPECT_EQ(RGB(127, 127, 127), panelkit::WatermarkColor(watermark));
  watermark.color = RGB(255, 0, 100);
  watermark.intensity = 20;
  // At intensity 20 the share of white is 204, so 255 stays 255, 0 becomes 204 and 100 becomes 20
  // + 204 = 224.
  EXPECT_EQ(RGB(255, 204, 224), panelkit::WatermarkColor(watermark));
}

TEST(WatermarkFont, StyleEffectsAngleAndFace) {
  WatermarkSpec watermark{};
  SetWatermarkDefaults(&watermark);
  watermark.angle = 45.0;
  watermark.fontStyle = 3;
  watermark.effects = 3;
  // Wider than the font's one-byte field: only the low byte, 0xFF, is kept.
  watermark.charSet = 0x1FF;
  // 49 units are the 48 characters and the terminator. LOGFONTW has room for 31 characters and a
  // terminator, so the name is cut after "than".
  std::char_traits<char16_t>::copy(watermark.fontFace, u"A face name that is longer than thirty-one units", 49);
  const LOGFONTW font = panelkit::WatermarkFont(watermark, -600);
  EXPECT_EQ(-600, font.lfHeight);
  EXPECT_EQ(0, font.lfWidth);
  // GDI counts angles in tenths of a degree, so 45.0 becomes 450, and escapement and orientation
  // have to agree.
  EXPECT_EQ(450, font.lfEscapement);
  EXPECT_EQ(450, font.lfOrientation);
  EXPECT_EQ(FW_BOLD, font.lfWeight);
  EXPECT_EQ(1, font.lfItalic);
  EXPECT_EQ(1, font.lfUnderline);
  EXPECT_EQ(1, font.lfStrikeOut);
  EXPECT_EQ(0xFF, font.lfCharSet);
  EXPECT_EQ(std::u16string(u"A face name that is longer than"), font.lfFaceName);
  // Style 3 above gave a bold and italic font; style 1 alone does not make it bold.
  watermark.fontStyle = 1;
  watermark.angle = -12.34;
  EXPECT_EQ(FW_NORMAL, panelkit::WatermarkFont(watermark, -1).lfWeight);
  // -12.34 degrees are -123.4 tenths, rounded to -123.
  EXPECT_EQ(-123, panelkit::WatermarkFont(watermark, -1).lfEscapement);
}

TEST_F(WatermarkDrawing, EachPositionPutsTheTextInItsBox) {
  const SIZE text = Extent(-kDpi);  // 72 points at 100 dpi
  const int insetX = 7, insetY = 10;   // 0.07 and 0.1 inch
  // left and top are the upper-left corner of the text box expected for the position.
  struct Case {
    DWORD position;
    int left, top;
  };
  // The insets apply at the right and bottom edges, never at the left or top. Position 6, the
  // lower right corner, takes both of them twice, while 7 and 8 take the right one once.
  const Case cases[] = {
      {0, kWidth / 2 - text.cx / 2, kHeight / 2 - text.cy / 2},
      {1, 0, kHeight - text.cy - insetY},
      {2, 0, 0},
      {3, 0, kHeight / 2 - text.cy / 2},
      {4, kWidth / 2 - text.cx / 2, kHeight - text.cy - insetY},
      {5, kWidth / 2 - text.cx / 2, 0},
      {6, kWidth - text.cx - 2 * insetX, kHeight - text.cy - 2 * insetY},
      {7, kWidth - text.cx - insetX, 0},
      {8, kWidth - text.cx - insetX, kHeight / 2 - text.cy / 2},
      {9, kWidth / 2 - text.cx / 2, kHeight / 2 - text.cy / 2},  // unknown codes centre the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    // A new page for every position, as ink left from the last one would widen the box found
    // below.
    TearDown();
    SetUp();
    spec_.position = c.position;
    ASSERT_EQ(1, Draw());
    const Box ink = Ink();
    ASSERT_FALSE(ink.empty());
    // The glyphs lie inside the text box (a pixel of rounding either way), and fill most of it.
    EXPECT_GE(ink.left, c.left - 1);
    EXPECT_GE(ink.top, c.top - 1);
    EXPECT_LE(ink.right, c.left + text.cx + 1);
    EXPECT_LE(ink.bottom, c.top + text.cy + 1);
    // Lower limits catch text that is cut off or too small, which would still lie inside the box.
    // The height limit is looser because capitals have no descenders and leave part of the line
    // empty.
    EXPECT_GT(ink.width(), text.cx * 8 / 10);
    EXPECT_GT(ink.height(), text.cy * 5 / 10);
  }
}

TEST_F(WatermarkDrawing, DefaultDraftLiesGreyAlongTheDiagonalThroughTheCentre) {
  spec_.angle = 45.0;
  spec_.color = RGB(205, 205, 205);
  ASSERT_EQ(1, Draw());
  const Box box = Ink();
  ASSERT_FALSE(box.empty());
  // The middle of the ink should lie near (425, 550), the centre of the page. The 8 pixels allow
  // for glyphs that do not fill their text box evenly.
  EXPECT_NEAR(kWidth / 2, (box.left + box.right) / 2, 8);
  EXPECT_NEAR(kHeight / 2, (box.top + box.bottom) / 2, 8);
  EXPECT_NEAR(box.width(), box.height(), box.width() / 5) << "a 45-degree run is about as tall as it is wide";
  // Up and to the right: ink near the lower-left and upper-right corners of its box, none at the
  // other two.
  const auto inkNear = [&](int x, int y) {
    // Searches a square of 25 by 25 pixels around the point. The points must lie well within the
    // page, because GetPixel returns CLR_INVALID outside it and that would pass for ink.
    for (int dy = -12; dy <= 12; ++dy)
      for (int dx = -12; dx <= 12; ++dx)
        if (GetPixel(hdc_, x + dx, y + dy) != RGB(255, 255, 255)) return true;
    return false;
  };
  // The probes sit an eighth of the box's width in from its corners, since the slanted text does
  // not reach the corners themselves.
  const int q = box.width() / 8;
  EXPECT_TRUE(inkNear(box.left + q, box.bottom - q));
  EXPECT_TRUE(inkNear(box.right - q, box.top + q));
  EXPECT_FALSE(inkNear(box.left + q, box.top + q));
  EXPECT_FALSE(inkNear(box.right - q, box.bottom - q));
}

TEST_F(WatermarkDrawing, FullIntensityGreyIsExactlyTheStoredColour) {
  spec_.color = RGB(205, 205, 205);
  ASSERT_EQ(1, Draw());
  bool exact = false;
  // One exact pixel is enough and ends both loops. Pixels at the edges of the glyphs may be
  // blended with the white page, so not all of them can be expected to match.
  for (int y = 0; y < kHeight && !exact; y += 1)
    for (int x = 0; x < kWidth && !exact; ++x) exact = GetPixel(hdc_, x, y) == RGB(205, 205, 205);
  EXPECT_TRUE(exact) << "the glyphs' inner pixels carry the watermark colour";

  // Without a new page the grey text drawn above would still be found as ink.
  TearDown();
  SetUp();
  spec_.intensity = 0;
  ASSERT_EQ(1, Draw());
  EXPECT_TRUE(Ink().empty()) << "intensity 0 draws white";
}

TEST_F(WatermarkDrawing, FontHeightFollowsTheDevmodeScaleAndTheCellScale) {
  ASSERT_EQ(1, Draw());
  const Box full = Ink();
  // Halving either the device mode's scale or the cell's scale must give the same half-size text,
  // so both cases are held against the one full-size drawing.
  const struct {
    short devmodeScale;
    float cellScale;
  } halves[] = {{50, 1.0f}, {100, 0.5f}};
  for (const auto& half : halves) {
    TearDown();
    SetUp();
    devmode_.dmScale = half.devmodeScale;
    const RECT cell{0, 0, kWidth, kHeight};
    // Cell mode is on only for the case with a cell scale. The rectangle goes along both times and
    // covers the whole page.
    ASSERT_EQ(1, Draw(half.cellScale != 1.0f, &cell, half.cellScale));
    const Box ink = Ink();
    // The font height and the glyph outlines are rounded to whole pixels, so half the size is met
    // only within a few pixels.
    EXPECT_NEAR(full.height() / 2.0, ink.height(), 2.0) << half.devmodeScale << " " << half.cellScale;
    EXPECT_NEAR(full.width() / 2.0, ink.width(), 3.0) << half.devmodeScale << " " << half.cellScale;
  }
}

TEST_F(WatermarkDrawing, OffsetsMoveRightAndUpInInchesOrMillimetres) {
  // Position 2 starts at the page's upper left corner without insets, so any shift comes from the
  // offsets alone.
  spec_.position = 2;
  ASSERT_EQ(1, Draw());
  const Box origin = Ink();
  // dx and dy are the expected shift in pixels at 100 dpi: half an inch is 50 to the right, and a
  // vertical offset of -2 inches is 200 down, as y grows downwards.
  const struct {
    BYTE inches;
    double vertical, horizontal;
    int dx, dy;
  } cases[] = {
      {1, 0.0, 1.0, 100, 0},
      {0, 0.0, 25.4, 100, 0},  // RoundToNearest(2540 / 25.4) = 100
      {1, -2.0, 0.5, 50, 200},  // a negative vertical offset moves down
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    spec_.position = 2;
    spec_.unitsInches = c.inches;
    spec_.offsetVertical = c.vertical;
    spec_.offsetHorizontal = c.horizontal;
    ASSERT_EQ(1, Draw());
    const Box moved = Ink();
    // Compared exactly, without a tolerance: the same glyphs are drawn each time, only moved by
    // whole pixels.
    EXPECT_EQ(origin.left + c.dx, moved.left) << c.horizontal;
    EXPECT_EQ(origin.top + c.dy, moved.top) << c.vertical;
  }
}

TEST_F(WatermarkDrawing, CellModeHasNoEdgeInsets) {
  // Position 7 lies against the right edge, where a whole page has an inset and a cell has none.
  spec_.position = 7;
  // The cell is as large as the page and the scale is 1, so the inset is the only difference
  // between the two drawings.
  const RECT cell{0, 0, kWidth, kHeight};
  ASSERT_EQ(1, Draw(true, &cell, 1.0f));
  const Box inCell = Ink();
  TearDown();
  SetUp();
  spec_.position = 7;
  ASSERT_EQ(1, Draw());
  EXPECT_EQ(inCell.right - 7, Ink().right) << "a whole page keeps 0.07 inch from the right edge";
}

TEST_F(WatermarkDrawing, MissingInputsEmptyTextAndFailedExpansion) {
  // Each of these calls leaves out one required input; the missing cell is fine here because cell
  // mode is off.
  EXPECT_EQ(0, DrawWatermark(nullptr, kPrinter, &record_, &devmode_, &spec_, 1, false, nullptr, 1.0f));
  EXPECT_EQ(0, DrawWatermark(hdc_, nullptr, &record_, &devmode_, &spec_, 1, false, nullptr, 1.0f));
  EXPECT_EQ(0, DrawWatermark(hdc_, kPrinter, nullptr, &devmode_, &spec_, 1, false, nullptr, 1.0f));
  EXPECT_EQ(0, DrawWatermark(hdc_, kPrinter, &record_, nullptr, &spec_, 1, false, nullptr, 1.0f));
  EXPECT_EQ(0, DrawWatermark(hdc_, kPrinter, &record_, &devmode_, nullptr, 1, false, nullptr, 1.0f));
  EXPECT_EQ(0, Draw(true, nullptr)) << "cell mode needs its rectangle";
  spec_.text[0] = 0;
  // An empty text has nothing to draw and counts as success, unlike a missing input.
  EXPECT_EQ(1, Draw());
  std::char_traits<char16_t>::copy(spec_.text, u"Page %pagenumber% %nosuch%", 27);
  spec_.dynamicText = 1;
  // One unknown variable is enough to drop the whole text, even though "Page" and the page number
  // could have been drawn.
  EXPECT_EQ(0, Draw()) << "an unknown variable leaves the page without its watermark";
  EXPECT_TRUE(Ink().empty());
}

// Records can hold any value in the unvalidated fields; what no page can show is not drawn.
// A record from the registry or a job may fill its text field to the end, without a terminator:
// the text is the field's 128 units, static or expanded, and nothing of the fields after it.
TEST_F(WatermarkDrawing, ATextFilledToTheEndOfItsFieldEndsThere) {
  // All 128 units are set, so nothing inside the field marks its end.
  std::fill(std::begin(spec_.text), std::end(spec_.text), u'A');
  spec_.angle = std::bit_cast<double>(0x4242424242424242ULL);  // "BBBB" if read as text
  spec_.color = 0;
  // Plain and expanded text are both tried, since each has to stop at the end of the field.
  for (const BOOL dynamicText : {FALSE, TRUE}) {
    spec_.dynamicText = dynamicText;
    std::u16string text;
    ASSERT_TRUE(panelkit::PrepareWatermarkText(kPrinter, hdc_, spec_, 1, panelkit::ExpandPrint, &text)) << dynamicText;
    // Exactly 128 letters: fewer would mean a lost last unit, more would mean reading into the
    // next field.
    EXPECT_EQ(std::u16string(128, u'A'), text) << dynamicText;
  }
}

TEST_F(WatermarkDrawing, ValuesBeyondAnyPageDrawNothing) {
  // Each of the refused cases spoils one of the values and keeps the others ordinary. The one case
  // that draws has to stay last, because the page is not cleared between them.
  const struct {
    LONG fontSize;
    double offset;
    float scale;
    double angle;
    int result;
  } cases[] = {
      {2000000000, 0.0, 1.0f, 0.0, 0}, {-2000000000, 0.0, 1.0f, 0.0, 0}, {72, 1e300, 1.0f, 0.0, 0},
      {72, std::nan(""), 1.0f, 0.0, 0}, {72, 0.0, std::nanf(""), 0.0, 0}, {72, 0.0, 1e30f, 0.0, 0},
      {72, 0.0, 1.0f, std::nan(""), 1},  // a NaN angle survives validation: drawn unrotated
  };
  const RECT cell{0, 0, kWidth, kHeight};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontSize);
    spec_.fontSize = c.fontSize;
    spec_.offsetHorizontal = c.offset;
    spec_.angle = c.angle;
    // A NaN scale compares unequal to 1, so it is passed in cell mode like the oversized scale.
    EXPECT_EQ(c.result, Draw(c.scale != 1.0f, &cell, c.scale));
    EXPECT_EQ(c.result == 1, !Ink().empty());
  }
}

// The device mode and the cell come from the printing program: values beyond any sheet (with the
// largest font, offset and cell scale a watermark may carry) draw nothing rather than overflow.
TEST_F(WatermarkDrawing, DeviceValuesBeyondAnySheetDrawNothing) {
  // The expected result also picks the cell scale below: the refused cases run at 16, the last one
  // at 1.
  const struct {
    SHORT dpi;
    SHORT scale;
    RECT cell;
    int result;
  } cases[] = {
      {32767, 100, {0, 0, kWidth, kHeight}, 0},
      {kDpi, 32767, {0, 0, kWidth, kHeight}, 0},
      {kDpi, 100, {-2000000000, 0, 2000000000, kHeight}, 0},
      {kDpi, 100, {0, -2000000000, kWidth, 2000000000}, 0},
      {9600, 1000, {0, 0, kWidth, kHeight}, 0},  // in range, but the text box would outgrow any sheet
      {kDpi, 100, {0, 0, kWidth, kHeight}, 1},
  };
  // These two make every case heavy on purpose. At 9600 dpi and scale 1000, a font of 10000 points
  // is about 1.3 million pixels high, times 10 for the device scale and 16 for the cell: over 200
  // million.
  spec_.fontSize = 10000;
  spec_.offsetHorizontal = 1000.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, scale " + std::to_string(c.scale));
    devmode_.dmPrintQuality = c.dpi;
    devmode_.dmScale = c.scale;
    // Only the result is checked. With such an offset the accepted text need not land on the page
    // at all.
    EXPECT_EQ(c.result, Draw(true, &c.cell, c.result == 1 ? 1.0f : 16.0f));
  }
}

TEST_F(WatermarkDrawing, LeavesTheContextsTextStateAsItFoundIt) {
  // Settings unlike those of the watermark, so that a drawing which failed to put them back would
  // be noticed.
  SetTextColor(hdc_, RGB(1, 2, 3));
  SetBkMode(hdc_, OPAQUE);
  const HGDIOBJ font = GetCurrentObject(hdc_, OBJ_FONT);
  ASSERT_EQ(1, Draw());
  EXPECT_EQ(RGB(1, 2, 3), GetTextColor(hdc_));
  EXPECT_EQ(OPAQUE, GetBkMode(hdc_));
  // The same font object must be selected again, as the drawing's own font cannot be deleted while
  // the context still holds it.
  EXPECT_EQ(font, GetCurrentObject(hdc_, OBJ_FONT));
}

TEST_F(WatermarkDrawing, OutlinedTextInksOnlyTheEdgesOfTheGlyphs) {
  ASSERT_EQ(1, Draw());
  // Counts inked pixels, because the box alone cannot tell solid letters from outlined ones.
  int filled = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) filled += GetPixel(hdc_, x, y) != RGB(255, 255, 255);
  const Box filledBox = Ink();
  TearDown();
  SetUp();
  // Effect 4 draws the outlines of the glyphs, where 1 and 2 together stood for underline and
  // strikeout.
  spec_.effects = 4;
  ASSERT_EQ(1, Draw());
  int outlined = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) outlined += GetPixel(hdc_, x, y) != RGB(255, 255, 255);
  const Box outlinedBox = Ink();
  // The letters keep their place and size, give or take the width of the outline.
  EXPECT_NEAR(filledBox.left, outlinedBox.left, 2);
  EXPECT_NEAR(filledBox.bottom, outlinedBox.bottom, 2);
  // A blank page would pass the upper limit that follows, so some ink is required as well.
  EXPECT_GT(outlined, 0);
  EXPECT_LT(outlined, filled * 2 / 3);
}

// Adds a preview window and a raster to the drawing fixture. The tests use spec_ from the base
// class but look for ink on preview_, not on hdc_.
class WatermarkPreview : public WatermarkDrawing {
 protected:
  void SetUp() override {
    WatermarkDrawing::SetUp();
    // A preview box of 200 by 260 pixels inside a one-pixel border, somewhere on the screen.
    window_ = qvx::user::CreateRectWindow(RECT{300, 200, 502, 462}, 1);
    ASSERT_NE(nullptr, window_);
    preview_ = qvx::gdi::CreateRasterDc(200, 260, 96);
    ASSERT_NE(nullptr, preview_);
    // The raster starts out red, which tells a page painted white from one that was never touched.
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 200, 260};
    FillRect(preview_, &all, red);
    DeleteObject(red);
  }
  // The preview's own objects go first and the base class's last, the reverse of SetUp.
  void TearDown() override {
    if (preview_ != nullptr) DeleteDC(preview_);
    qvx::user::DestroyRectWindow(window_);
    WatermarkDrawing::TearDown();
  }

  HWND window_ = nullptr;
  HDC preview_ = nullptr;
};

TEST_F(WatermarkPreview, PaintsAWhitePageWithTheReducedTextCentred) {
  ASSERT_EQ(1, panelkit::DrawWatermarkPreview(preview_, window_, &spec_, kPrinter));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(preview_, 0, 0));
  // The last pixel of the 200 by 260 area: together with the first one it shows that the white
  // page reaches from corner to corner.
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(preview_, 199, 259));
  const Box ink = InkBox(preview_, 200, 260);
  ASSERT_FALSE(ink.empty());
  // 72 points on a 96-pixel screen: a character height of 19 pixels.
  const LOGFONTW logFont = panelkit::WatermarkFont(spec_, -19);
  const HFONT font = CreateFontIndirectW(&logFont);
  // Measures the text on the preview's own context, so that its resolution applies, and then
  // restores the old font before the new one is deleted.
  const HGDIOBJ previous = SelectObject(preview_, font);
  SIZE text{};
  GetTextExtentPoint32W(preview_, u"DRAFT", 5, &text);
  SelectObject(preview_, previous);
  DeleteObject(font);
  // 100 and 130 are the middle of the 200 by 260 box. The text must lie within half its extent on
  // either side, with one pixel for rounding.
  EXPECT_GE(ink.left, 100 - text.cx / 2 - 1);
  EXPECT_LE(ink.right, 100 + text.cx / 2 + 1);
  EXPECT_GE(ink.top, 130 - text.cy / 2 - 1);
  EXPECT_LE(ink.bottom, 130 + text.cy / 2 + 1);
  EXPECT_GT(ink.width(), text.cx * 8 / 10);
}

TEST_F(WatermarkPreview, AFontBeyondAnyPageShowsTheBlankPage) {
  spec_.fontSize = 2000000000;
  // Drawing on a page returns 0 for such a font, but the preview still paints its white page and
  // returns 1.
  ASSERT_EQ(1, panelkit::DrawWatermarkPreview(preview_, window_, &spec_, kPrinter));
  // Empty here means all white, so the red that SetUp put down has been painted over completely.
  EXPECT_TRUE(InkBox(preview_, 200, 260).empty());
}

TEST_F(WatermarkPreview, DropsUnknownVariablesButPaintsNothingForMissingInputs) {
  // 14 units: eight for the variable, five for "DRAFT" and the terminator.
  std::char_traits<char16_t>::copy(spec_.text, u"%nosuch%DRAFT", 14);
  spec_.dynamicText = 1;
  // On a page the unknown variable would drop the watermark; the preview drops only the variable
  // and shows what is left.
  ASSERT_EQ(1, panelkit::DrawWatermarkPreview(preview_, window_, &spec_, kPrinter));
  EXPECT_FALSE(InkBox(preview_, 200, 260).empty()) << "the rest of the text is shown";

  const RECT all{0, 0, 200, 260};
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The successful preview above left the page white, so it has to be red again before the next
  // checks can show that nothing was painted.
  FillRect(preview_, &all, red);
  DeleteObject(red);
  EXPECT_EQ(0, panelkit::DrawWatermarkPreview(preview_, window_, &spec_, nullptr));
  EXPECT_EQ(0, panelkit::DrawWatermarkPreview(preview_, nullptr, &spec_, kPrinter));
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(preview_, 100, 130)) << "nothing painted, not even the page";
}

}  // namespace
