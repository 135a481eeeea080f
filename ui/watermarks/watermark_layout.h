// The rules that the printed watermark and its preview share: colour, font and where the text's
// top-left point goes for each of the nine positions.
#pragma once

#include <wingdi.h>

#include <string>

#include "plugin_devmode.h"
#include "watermark_text.h"

namespace panelkit {

// The stored colour lightened toward white by the intensity.
COLORREF WatermarkColor(const WatermarkSpec& watermark);

// Weight, slant, effects, angle, character set and face of the watermark, at the given height.
LOGFONTW WatermarkFont(const WatermarkSpec& watermark, LONG height);

// The box the text is placed in: its edges and its centre.
struct PlacementBox {
  int left;
  int top;
  int right;
  int bottom;
  int centreX;
  int centreY;
};

// The top-left point of a text extent (width, height) rotated by angleDegrees about that point,
// for position codes 1 to 8 placed in box (callers pass only those). Code 0 (the centre) differs
// between the page and the preview and is computed by each of them.
POINT PlaceOnEdge(DWORD position, int width, int height, double angleDegrees, const PlacementBox& box);

// The text to draw: the stored text, or for a dynamic watermark its expansion in mode with the
// page number and the current local time. False when the expansion fails.
bool PrepareWatermarkText(HANDLE printer, HDC hdc, const WatermarkSpec& watermark, int pageNumber, ExpandMode mode,
                          std::u16string* text);

// False for a watermark whose size, offsets or cell scale lie beyond anything a page can show
// (a record can carry any value in these fields): it is not drawn, as when its font cannot be made,
// so that no device coordinate leaves the range the graphics calls take.
bool GeometryInRange(const WatermarkSpec& watermark, double scale);
// The printing program's side of the geometry (the device mode's resolution and scale, the cell
// of a reduced page) within what any sheet can use, so that placing the text cannot overflow.
bool DeviceGeometryInRange(const DEVMODEW& devmode, bool cellMode, const RECT* cellRect);
// A measured text box no larger than any sheet could hold (a huge font at a huge resolution is
// not placed).
bool ExtentInRange(const SIZE& extent);

inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kInchesPerMillimetre = 0.03937007874015748;

}  // namespace panelkit
