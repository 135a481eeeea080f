// A window as it looks: its frame and caption, its own picture, and its children's pictures
// over it, each clipped to its parent's client area.
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "gdi/raster_dc.h"
#include "user/control_paint.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

RECT Intersection(const RECT& a, const RECT& b) {
  RECT result{};
  IntersectRect(&result, &a, &b);
  return result;
}

// Draws `window`'s client picture and its visible children into `target`, whose origin lies at
// `origin` on the desktop; nothing leaves `clip`.
void Compose(HDC target, HWND window, POINT origin, const RECT& clip) {
  if (!IsWindowVisible(window)) return;
  PaintNow(window);
  // A child's border lies outside its client area.
  if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT inner = ClientOnDesktop(window);
    if (outer.left != inner.left || outer.top != inner.top || outer.right != inner.right || outer.bottom != inner.bottom) {
      OffsetRect(&outer, -origin.x, -origin.y);
      Outline(target, Intersection(outer, clip), GetSysColor(COLOR_BTNSHADOW));
    }
  }
  const RECT client = ClientOnDesktop(window);
  RECT area = client;
  OffsetRect(&area, -origin.x, -origin.y);
  const RECT inside = Intersection(area, clip);
  if (IsRectEmpty(&inside)) return;
  if (const HDC surface = SurfaceOf(window)) gdi::DrawRaster(target, area.left, area.top, surface, inside);
  std::vector<HWND> children;
  if (const std::shared_ptr<Window> found = FindWindow(window)) {
    WindowGuard guard(WindowLock());
    children = found->children;
  }
  // In template order: a control placed inside a group box shows over it.
  for (HWND child : children) Compose(target, child, origin, inside);
}

}  // namespace

HDC PictureOf(HWND top) {
  RECT frame{};
  if (!GetWindowRect(top, &frame)) return nullptr;
  const HDC picture = gdi::CreateRasterDc(std::max<int>(frame.right - frame.left, 1), std::max<int>(frame.bottom - frame.top, 1), 96);
  if (picture == nullptr) return nullptr;
  const RECT whole{0, 0, frame.right - frame.left, frame.bottom - frame.top};
  FillColour(picture, whole, GetSysColor(COLOR_BTNSHADOW));
  const RECT client = ClientOnDesktop(top);
  if (client.top - frame.top > 2) {
    const RECT caption{1, 1, whole.right - 1, client.top - frame.top};
    FillColour(picture, caption, GetSysColor(COLOR_HIGHLIGHT));
    SaveDC(picture);
    SelectObject(picture, DefaultGuiFont());
    SetTextColor(picture, GetSysColor(COLOR_HIGHLIGHTTEXT));
    Label(picture, TextOf(top), RECT{caption.left + 6, caption.top, caption.right, caption.bottom},
          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
    RestoreDC(picture, -1);
  }
  Compose(picture, top, POINT{frame.left, frame.top}, whole);
  return picture;
}

std::vector<unsigned char> ClientPng(HWND window) {
  PaintNow(window);
  const HDC surface = SurfaceOf(window);
  return surface != nullptr ? gdi::RasterPngBytes(surface) : std::vector<unsigned char>{};
}

}  // namespace qvx::user
