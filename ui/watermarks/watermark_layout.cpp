/*
 * Holds the arithmetic shared by printing and preview: lightening the colour, filling in the font,
 * preparing the text, checking ranges and placing rotated text against an edge. The functions keep
 * no state. PlaceOnEdge checks nothing itself, so a caller tests the geometry before using it. A
 * NaN angle is not refused by the range checks; RoundToNearest turns the products it spoils into
 * 0.
 */
#include "watermark_layout.h"

#include <winbase.h>

#include <cmath>
#include <memory>
#include <new>

#include "round_to_nearest.h"

namespace panelkit {

namespace {

// Scales the channel's distance from white: 100 keeps the colour and 0 gives white. A channel of
// 205 at intensity 50 becomes 255 - 25 = 230.
BYTE Lighten(BYTE channel, WORD intensity) {
  return static_cast<BYTE>(255 - MulDiv(255 - channel, intensity, 100));
}

// The angle that the corner's radius makes with the text's baseline, 0 for an empty extent.
double CornerAngle(double opposite, double radius) { return radius > 0 ? std::asin(opposite / radius) : 0.0; }

}  // namespace

COLORREF WatermarkColor(const WatermarkSpec& watermark) {
  return RGB(Lighten(GetRValue(watermark.color), watermark.intensity),
             Lighten(GetGValue(watermark.color), watermark.intensity),
             Lighten(GetBValue(watermark.color), watermark.intensity));
}

LOGFONTW WatermarkFont(const WatermarkSpec& watermark, LONG height) {
  LOGFONTW font{};
  font.lfHeight = height;
  // GDI counts in tenths of a degree, anticlockwise, so 45.0 becomes 450. The orientation is kept
  // equal so that the characters turn with their baseline.
  font.lfEscapement = RoundToNearest(watermark.angle * 10);
  font.lfOrientation = font.lfEscapement;
  // Font styles are 0 regular, 1 italic, 2 bold and 3 bold italic; other values come out regular.
  font.lfWeight = watermark.fontStyle == 2 || watermark.fontStyle == 3 ? FW_BOLD : FW_NORMAL;
  font.lfItalic = watermark.fontStyle == 1 || watermark.fontStyle == 3;
  font.lfUnderline = (watermark.effects & 2) != 0;
  font.lfStrikeOut = (watermark.effects & 1) != 0;
  font.lfCharSet = static_cast<BYTE>(watermark.charSet & 0xFF);
  // Cuts a long face name to the field and terminates it.
  lstrcpynW(font.lfFaceName, watermark.fontFace, LF_FACESIZE);
  return font;
}

bool PrepareWatermarkText(HANDLE printer, HDC hdc, const WatermarkSpec& watermark, int pageNumber, ExpandMode mode,
                          std::u16string* text) {
  constexpr size_t kTextCapacity = sizeof(watermark.text) / sizeof(WCHAR);
  size_t length = 0;
  while (length < kTextCapacity && watermark.text[length] != 0) ++length;
  // A record from the registry or a job may fill the field without a terminator: the expander
  // reads a terminated copy, never past the field.
  const std::u16string source(watermark.text, length);
  // Static text is returned as stored, so placeholders in it are not expanded.
  if (!watermark.dynamicText) {
    *text = source;
    return true;
  }
  std::unique_ptr<WCHAR[]> expanded(new (std::nothrow) WCHAR[kExpansionCapacity]);
  if (expanded == nullptr) return false;
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Goes in as the buffer's size and is read back as the length with the terminator, hence the
  // minus one below. On failure *text is left untouched.
  DWORD capacity = kExpansionCapacity;
  if (!ExpandWatermarkText(printer, hdc, source.c_str(), pageNumber, &now, mode, expanded.get(), &capacity)) {
    return false;
  }
  text->assign(expanded.get(), capacity - 1);
  return true;
}

bool GeometryInRange(const WatermarkSpec& watermark, double scale) {
  // 10,000 points and 1,000 inches (in either unit) are far beyond any sheet; 16 times is far
  // beyond any cell.
  constexpr int kMaxPoints = 10000;
  constexpr double kMaxInches = 1000;
  // Puts millimetre offsets under the same limit as inches: 20,000 mm is about 787 inches and
  // passes, while 20,000 inches does not.
  const double unit = watermark.unitsInches == 0 ? kInchesPerMillimetre : 1.0;
  // The finite test rejects NaN and infinity, which must not reach the offset arithmetic.
  const auto offsetFits = [&](double offset) { return std::isfinite(offset) && std::fabs(offset * unit) <= kMaxInches; };
  return watermark.fontSize >= -kMaxPoints && watermark.fontSize <= kMaxPoints && offsetFits(watermark.offsetVertical) &&
         offsetFits(watermark.offsetHorizontal) && std::isfinite(scale) && scale > 0 && scale <= 16;
}

bool DeviceGeometryInRange(const DEVMODEW& devmode, bool cellMode, const RECT* cellRect) {
  constexpr long kMaxDpi = 9600;
  constexpr long kMaxScale = 1000;  // percent
  constexpr long kMaxCell = 1L << 20;  // device units: some 145 feet at 600 dpi
  const auto within = [](long value, long limit) { return value >= -limit && value <= limit; };
  if (!within(devmode.dmPrintQuality, kMaxDpi) || !within(devmode.dmScale, kMaxScale)) return false;
  // The rectangle is read only in cell mode, so it may be null for a whole page.
  return !cellMode || (within(cellRect->left, kMaxCell) && within(cellRect->top, kMaxCell) &&
                       within(cellRect->right, kMaxCell) && within(cellRect->bottom, kMaxCell));
}

bool ExtentInRange(const SIZE& extent) {
  // About 67 million units, so sums of a width and a height stay well inside int. An empty extent
  // passes.
  constexpr LONG kMaxExtent = 1L << 26;
  return extent.cx >= 0 && extent.cx <= kMaxExtent && extent.cy >= 0 && extent.cy <= kMaxExtent;
}

// Works back from the box to the text's top-left point. With y growing downward, the rotated
// text's width runs along (c * W, -s * W) and its height along (s * H, c * H); each case subtracts
// the part of these that leads from the top-left point to the corner or edge midpoint resting on
// the box. In case 1 that is the whole height, to the bottom-left corner.
POINT PlaceOnEdge(DWORD position, int width, int height, double angleDegrees, const PlacementBox& box) {
  const double theta = angleDegrees * kRadiansPerDegree;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double W = width;
  const double H = height;
  switch (position) {
    case 1:
      return {box.left - RoundToNearest(s * H), box.bottom - RoundToNearest(c * H)};
    case 2:
      return {box.left, box.top};
    case 3:
      return {box.left - RoundToNearest(s * H * 0.5), box.centreY - RoundToNearest(c * H * 0.5)};
    case 4: {
      const double r = std::sqrt(H * H + (W / 2) * (W / 2));
      const double alpha = CornerAngle(H, r);
      return {box.centreX - RoundToNearest(r * std::cos(theta - alpha)),
              box.bottom + RoundToNearest(r * std::sin(theta - alpha))};
    }
    case 5:
      return {box.centreX - RoundToNearest(c * W * 0.5), box.top + RoundToNearest(s * W * 0.5)};
    case 6: {
      // The bottom-right corner is reached along the text's diagonal r, which makes the angle
      // alpha with the baseline. For 300 by 400 unrotated, r is 500 and the point lies 300 left of
      // and 400 above the box's corner. Case 4 does the same with half the width.
      const double r = std::sqrt(H * H + W * W);
      const double alpha = CornerAngle(H, r);
      return {box.right - RoundToNearest(r * std::cos(theta - alpha)),
              box.bottom + RoundToNearest(r * std::sin(theta - alpha))};
    }
    case 7:
      return {box.right - RoundToNearest(c * W), box.top + RoundToNearest(s * W)};
    default: {  // 8
      const double r = std::sqrt(W * W + (H / 2) * (H / 2));
      // Here alpha is measured from the text's height instead of its baseline, so the sine gives x
      // and the cosine y, and the angles add.
      const double alpha = CornerAngle(W, r);
      return {box.right - RoundToNearest(r * std::sin(theta + alpha)),
              box.centreY - RoundToNearest(r * std::cos(theta + alpha))};
    }
  }
}

}  // namespace panelkit
