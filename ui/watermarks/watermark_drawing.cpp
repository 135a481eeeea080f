/*
 * Draws one watermark on a whole page or on one cell of a sheet. DrawWatermark checks the ranges
 * first, then gets the text, creates the font at its final height and measures the text with that
 * font selected, because placing needs the measured extent. MeasurePage supplies the box and
 * PlaceOnPage the point in it; the user's offsets and the devmode's scale are applied last. Once
 * the context's text colour, background mode and font have been changed, each way out puts them
 * back.
 */
#include "watermark_drawing.h"

#include <winbase.h>
#include <winuser.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "round_to_nearest.h"
#include "watermark_layout.h"

namespace panelkit {

namespace {

// Far side of the clip rectangle handed to ExtTextOutW. The rectangle starts at the origin, so it
// cuts only what lies left of or above that, or beyond this extent.
constexpr LONG kUnclippedExtent = 100000;

// The page (or cell) that the watermark is placed on, in device units, with the margins that the
// printer's physical offsets add when positions are adjusted for them.
struct PageBox {
  int width;
  int height;
  int marginX;
  int marginY;
};

// A whole page is measured by its physical size, not its printable area, so that positions refer
// to the paper. A cell is measured by its rectangle, whose height may be negative when it runs
// bottom-up.
PageBox MeasurePage(HDC hdc, const DEVMODEW& devmode, bool cellMode, const RECT* cellRect, float cellScale) {
  const int offsetX = GetDeviceCaps(hdc, PHYSICALOFFSETX);
  const int offsetY = GetDeviceCaps(hdc, PHYSICALOFFSETY);
  const bool reducedCell = cellMode && cellScale < 1.0f;
  PageBox page{};
  if (cellMode) {
    page.width = cellRect->right - cellRect->left;
    page.height = std::abs(cellRect->bottom - cellRect->top);
  } else {
    page.width = GetDeviceCaps(hdc, PHYSICALWIDTH);
    page.height = GetDeviceCaps(hdc, PHYSICALHEIGHT);
  }
  page.marginX = reducedCell ? 0 : offsetX;
  page.marginY = reducedCell ? offsetX : offsetY;
  const bool landscape = devmode.dmOrientation == DMORIENT_LANDSCAPE;
  const bool portrait = devmode.dmOrientation == DMORIENT_PORTRAIT;
  // The devmode's orientation wins over the measured shape: a landscape job on a box of 4960 by
  // 7016 is laid out as 7016 by 4960, and the margins are reassigned with it. A square box is left
  // as it is.
  if ((landscape && page.height > page.width) || (portrait && page.height < page.width)) {
    std::swap(page.width, page.height);
    page.marginX = offsetY;
    page.marginY = reducedCell ? 0 : offsetX;
  }
  return page;
}

// The top-left point of the text on the page, before offsets and the devmode's scale.
POINT PlaceOnPage(const WatermarkSpec& watermark, SIZE extent, const PageBox& page, bool marginAdjust,
                  bool cellMode, int dpi) {
  // A record can hold any code; those above 8 are treated as the centre.
  const DWORD position = watermark.position <= 8 ? watermark.position : 0;
  POINT point{};
  if (position == 0) {
    const double theta = watermark.angle * kRadiansPerDegree;
    // Sine and cosine become whole ten-thousandths so that MulDiv can multiply in 64 bits and
    // round: at 45 degrees C is 7071, and a width of 1000 gives 707.
    const int C = RoundToNearest(std::cos(theta) * 10000);
    const int S = RoundToNearest(std::sin(theta) * 10000);
    const int wc = MulDiv(extent.cx, C, 10000);
    const int ws = MulDiv(extent.cx, S, 10000);
    const int hs = MulDiv(extent.cy, S, 10000);
    const int hc = MulDiv(extent.cy, C, 10000);
    // Half of the rotated text box is taken off the page's centre. With a 5000 by 7000 page and an
    // unrotated text of 1000 by 200, the point is (2000, 3400).
    point = {page.width / 2 + (-(wc + hs)) / 2, page.height / 2 + (ws - hc) / 2};
  } else {
    const PlacementBox box{0, 0, page.width, page.height, page.width / 2, page.height / 2};
    point = PlaceOnEdge(position, extent.cx, extent.cy, watermark.angle, box);
  }

  if (marginAdjust) {
    const int mx = page.marginX;
    const int my = page.marginY;
    // Left and top positions move inward by one margin, right and bottom ones by two, and
    // vertically centred ones move up by one. Code 2 starts at (0, 0), so assigning the margins
    // equals adding them.
    switch (position) {
      case 0: point = {point.x - mx, point.y - my}; break;
      case 1: point = {point.x + mx, point.y - 2 * my}; break;
      case 2: point = {mx, my}; break;
      case 3: point = {point.x + mx, point.y - my}; break;
      case 4: point = {point.x + mx, point.y - 2 * my}; break;
      case 5: point = {point.x + mx, point.y + my}; break;
      case 6: point = {point.x - 2 * mx, point.y - 2 * my}; break;
      case 7: point = {point.x - 2 * mx, point.y + my}; break;
      default: point = {point.x - 2 * mx, point.y - my}; break;
    }
  }

  // Keeps text on the right and bottom edges clear of the unprintable border.
  if (!cellMode) {
    const int insetX = RoundToNearest(dpi * 0.07);
    const int insetY = RoundToNearest(dpi * 0.1);
    if (position == 6 || position == 7 || position == 8) point.x -= insetX;
    if (position == 1 || position == 4 || position == 6) point.y -= insetY;
    // The bottom-right corner gets both insets a second time: at 600 dpi it moves 84 units left
    // and 120 up, where other positions on those edges move 42 or 60.
    if (position == 6) {
      point.x -= insetX;
      point.y -= insetY;
    }
  }
  return point;
}

}  // namespace

int DrawWatermark(HDC hdc, HANDLE printer, const PluginDevmode* record, const DEVMODEW* publicDevmode,
                  const WatermarkSpec* watermark, int pageNumber, bool cellMode, const RECT* cellRect,
                  float cellScale) {
  if (hdc == nullptr || printer == nullptr || record == nullptr || publicDevmode == nullptr ||
      watermark == nullptr || (cellMode && cellRect == nullptr)) {
    return 0;
  }
  // Comes before the range checks, so an empty watermark counts as drawn whatever its other fields
  // hold.
  if (watermark->text[0] == 0) return 1;
  // The limits keep the integer arithmetic below from overflowing: 10,000 points at 9,600 dpi and
  // 16 times the size is about 21 million units, and h1 * 10 still fits an int.
  if (!GeometryInRange(*watermark, cellScale) || !DeviceGeometryInRange(*publicDevmode, cellMode, cellRect)) return 0;

  std::u16string drawn;
  if (!PrepareWatermarkText(printer, hdc, *watermark, pageNumber, ExpandPrint, &drawn)) return 0;
  const WCHAR* text = drawn.c_str();
  const int textLength = static_cast<int>(drawn.size());

  const COLORREF color = WatermarkColor(*watermark);
  const COLORREF previousColor = SetTextColor(hdc, color);
  const int previousMode = SetBkMode(hdc, TRANSPARENT);

  const int dpi = publicDevmode->dmPrintQuality;
  const int devmodeScale = publicDevmode->dmScale;
  // Points become device units, negative so that GDI takes the character height rather than the
  // cell height. 72 points at 600 dpi give -600; a dmScale of 50 then makes the font height -300.
  const int h0 = MulDiv(watermark->fontSize * -10, dpi, 720);
  const int h1 = RoundToNearest(h0 * static_cast<double>(cellScale));
  const LOGFONTW logFont = WatermarkFont(*watermark, MulDiv(h1 * 10, devmodeScale, 1000));
  const HFONT font = CreateFontIndirectW(&logFont);
  if (font == nullptr) {
    SetTextColor(hdc, previousColor);
    SetBkMode(hdc, previousMode);
    return 0;
  }
  const HGDIOBJ previousFont = SelectObject(hdc, font);

  SIZE extent{};
  // The extent is that of the unrotated text; the angle enters only when the text is placed.
  GetTextExtentPoint32W(hdc, text, textLength, &extent);

  int vertical = RoundToNearest(dpi * watermark->offsetVertical * cellScale);
  int horizontal = RoundToNearest(dpi * watermark->offsetHorizontal * cellScale);
  // The offsets were multiplied by dpi as if in inches; for millimetres they are converted here.
  // 25.4 mm at 600 dpi is first 15240, then 600.
  if (watermark->unitsInches == 0) {
    vertical = RoundToNearest(vertical * kInchesPerMillimetre);
    horizontal = RoundToNearest(horizontal * kInchesPerMillimetre);
  }

  const PageBox page = MeasurePage(hdc, *publicDevmode, cellMode, cellRect, cellScale);
  // An oversized extent skips the placing but not the clean-up at the end, and the result is 0.
  const POINT point = ExtentInRange(extent)
                          ? PlaceOnPage(*watermark, extent, page, record->watermarkMarginAdjust != 0, cellMode, dpi)
                          : POINT{};
  // Computed in 64 bits, since the factor of 10 could leave the range of int. Device y grows
  // downward, so a positive vertical offset is subtracted to move the text up.
  const long long unscaledX = (static_cast<long long>(point.x) + horizontal) * 10;
  const long long unscaledY = (static_cast<long long>(point.y) - vertical) * 10;
  const auto fitsInt = [](long long value) { return value >= INT_MIN && value <= INT_MAX; };
  const bool placed = ExtentInRange(extent) && fitsInt(unscaledX) && fitsInt(unscaledY);
  if (placed) {
    // Dividing by 1000 removes the factor of 10 and applies the percentage: 300 units at a scale
    // of 50 give 150.
    const int x = MulDiv(static_cast<int>(unscaledX), devmodeScale, 1000);
    const int y = MulDiv(static_cast<int>(unscaledY), devmodeScale, 1000);
    if ((watermark->effects & 4) != 0) {
      // Outlined text is recorded as a path and stroked in the watermark's colour. The transparent
      // background mode set above matters here, because opaque text would add its character boxes
      // to the path.
      BeginPath(hdc);
      TextOutW(hdc, x, y, text, textLength);
      EndPath(hdc);
      const HGDIOBJ previousPen = SelectObject(hdc, GetStockObject(DC_PEN));
      SetDCPenColor(hdc, color);
      StrokePath(hdc);
      SelectObject(hdc, previousPen);
    } else {
      RECT clip;
      SetRect(&clip, 0, 0, kUnclippedExtent, kUnclippedExtent);
      ExtTextOutW(hdc, x, y, ETO_CLIPPED, &clip, text, static_cast<UINT>(textLength), nullptr);
    }
  }

  SetTextColor(hdc, previousColor);
  SetBkMode(hdc, previousMode);
  // The font has to be out of the context before it is deleted.
  SelectObject(hdc, previousFont);
  DeleteObject(font);
  return placed ? 1 : 0;
}

}  // namespace panelkit
