/*
 * Paints a control as a small white page with the watermark on it. The text is prepared first, so
 * that a failed expansion leaves the control unpainted; the blank page follows, and the watermark
 * is added only if it has text, a geometry in range and a usable font. Colour, font and edge
 * positions come from the helpers that printing uses, while lengths are taken from the screen's
 * pixels per inch and reduced by kPreviewScale.
 */
#include <winbase.h>
#include <winuser.h>

#include <cmath>
#include <string>

#include "round_to_nearest.h"
#include "watermark_drawing.h"
#include "watermark_layout.h"

namespace panelkit {

namespace {

// The preview shows the page at about a fifth of its printed size.
constexpr double kPreviewScale = 0.195;

// The window rectangle in the control's client coordinates: the frame drawn around the page.
RECT FrameInClient(HWND window) {
  // The window rectangle includes the control's border, so its corner can lie at negative client
  // coordinates: (-1, -1) for a border one pixel wide.
  RECT frame{};
  GetWindowRect(window, &frame);
  POINT topLeft{frame.left, frame.top};
  POINT bottomRight{frame.right, frame.bottom};
  ScreenToClient(window, &topLeft);
  ScreenToClient(window, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void PaintBlankPage(HDC hdc, const RECT& frame, const RECT& client) {
  const HGDIOBJ whiteBrush = GetStockObject(WHITE_BRUSH);
  const HPEN framePen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  const HGDIOBJ previousBrush = SelectObject(hdc, whiteBrush);
  const HGDIOBJ previousPen = framePen != nullptr ? SelectObject(hdc, framePen) : nullptr;
  // Drawn before the client area is filled, so the fill covers whatever part of the outline falls
  // inside it. Without a pen of its own the outline uses the context's current one.
  Rectangle(hdc, frame.left, frame.top, frame.right, frame.bottom);
  if (previousPen != nullptr) SelectObject(hdc, previousPen);
  SelectObject(hdc, previousBrush);
  if (framePen != nullptr) DeleteObject(framePen);
  FillRect(hdc, &client, static_cast<HBRUSH>(whiteBrush));
}

// One inch at 96 pixels per inch becomes 18.72, rounded to 19.
int Reduced(int pixelsPerInch, double inches) { return RoundToNearest(pixelsPerInch * inches * kPreviewScale); }

}  // namespace

int DrawWatermarkPreview(HDC hdc, HWND window, const WatermarkSpec* watermark, HANDLE printer) {
  if (hdc == nullptr || window == nullptr || watermark == nullptr || printer == nullptr) return 0;
  std::u16string text;
  // The preview always stands for page 1.
  if (!PrepareWatermarkText(printer, hdc, *watermark, 1, ExpandPreview, &text)) return 0;

  SetGraphicsMode(hdc, GM_ADVANCED);
  const int previousMode = GetBkMode(hdc);
  SetBkMode(hdc, TRANSPARENT);
  const COLORREF color = WatermarkColor(*watermark);

  RECT client{};
  GetClientRect(window, &client);
  const RECT frame = FrameInClient(window);
  PaintBlankPage(hdc, frame, client);
  // The blank page is already painted, so an empty or out-of-range watermark still counts as a
  // success.
  if (text.empty() || !GeometryInRange(*watermark, 1.0)) {
    SetBkMode(hdc, previousMode);
    return 1;
  }

  const int pixelsX = GetDeviceCaps(hdc, LOGPIXELSX);
  const int pixelsY = GetDeviceCaps(hdc, LOGPIXELSY);
  // 72 points at 96 pixels per inch give 96, reduced to 19 and passed on as -19.
  const int points = MulDiv(watermark->fontSize * 10, pixelsY, 720);
  const int height = RoundToNearest(points * kPreviewScale);
  // A height of 0 would make GDI choose a default size, so a tiny or negative size becomes one
  // pixel instead.
  const LOGFONTW logFont = WatermarkFont(*watermark, height <= 0 ? -1 : -height);
  const HFONT font = CreateFontIndirectW(&logFont);
  const HGDIOBJ previousFont = font != nullptr ? SelectObject(hdc, font) : nullptr;
  // Without a selected font only the blank page is shown.
  if (previousFont != nullptr) {
    int vertical = Reduced(pixelsY, watermark->offsetVertical);
    int horizontal = Reduced(pixelsX, watermark->offsetHorizontal);
    if (watermark->unitsInches == 0) {
      vertical = RoundToNearest(vertical * kInchesPerMillimetre);
      horizontal = RoundToNearest(horizontal * kInchesPerMillimetre);
    }

    const int length = static_cast<int>(text.size());
    SIZE extent{};
    GetTextExtentPoint32W(hdc, text.c_str(), length, &extent);
    // The text is placed in the client area, not in the outer frame.
    const PlacementBox box{client.left,
                           client.top,
                           client.right,
                           client.bottom,
                           RoundToNearest((client.right - client.left) / 2 + client.left),
                           RoundToNearest((client.bottom - client.top) / 2 + client.top)};
    POINT point{};
    // As in printing, 0 and codes above 8 mean the centre.
    if (watermark->position >= 1 && watermark->position <= 8) {
      point = PlaceOnEdge(watermark->position, extent.cx, extent.cy, watermark->angle, box);
    } else {
      const double theta = watermark->angle * kRadiansPerDegree;
      const double c = std::cos(theta);
      const double s = std::sin(theta);
      // Half of the rotated width and height is taken off the centre, each product being rounded
      // before it is halved. An unrotated text of 60 by 20 starts 30 left of and 10 above the
      // centre.
      point.x = box.centreX - RoundToNearest(RoundToNearest(extent.cx * c) * 0.5) -
                RoundToNearest(RoundToNearest(extent.cy * s) * 0.5);
      point.y = box.centreY + RoundToNearest(RoundToNearest(extent.cx * s) * 0.5) -
                RoundToNearest(RoundToNearest(extent.cy * c) * 0.5);
    }
    const int x = point.x + horizontal;
    // Subtracted because y grows downward: a positive offset moves the text up.
    const int y = point.y - vertical;

    if ((watermark->effects & 4) != 0) {
      // StrokePath takes no clip rectangle as ExtTextOutW does, so the outline is limited by a
      // region. The context keeps its own copy, which lets the handle be deleted at once.
      const HRGN clip = CreateRectRgn(frame.left, frame.top, frame.right, frame.bottom);
      SelectClipRgn(hdc, clip);
      if (clip != nullptr) DeleteObject(clip);
      BeginPath(hdc);
      TextOutW(hdc, x, y, text.c_str(), length);
      EndPath(hdc);
      const HGDIOBJ previousPen = SelectObject(hdc, GetStockObject(DC_PEN));
      SetDCPenColor(hdc, color);
      StrokePath(hdc);
      SelectObject(hdc, previousPen);
    } else {
      SetTextColor(hdc, color);
      ExtTextOutW(hdc, x, y, ETO_CLIPPED, &client, text.c_str(), static_cast<UINT>(length), nullptr);
    }
    SelectObject(hdc, previousFont);
  }
  // The old font was selected back above, so this one is free to be deleted; it is also deleted
  // when selecting it failed.
  if (font != nullptr) DeleteObject(font);
  SetBkMode(hdc, previousMode);
  return 1;
}

}  // namespace panelkit
