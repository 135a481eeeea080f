// The static class: labels (with '&' mnemonics), frames and rectangles, icons, and pictures
// painted by their owner.
#include <wingdi.h>
#include <winuser.h>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

// Draws static controls and answers their messages. StaticProc sends WM_PAINT to Paint, which
// reads the control's style afresh each time and keeps no state of its own. The style's type picks
// a filled shape, a frame, text or a drawing by the owner. RegisterStaticClass has to run before
// windows of this class can be created.
void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  // The type is a number, not a set of flags, so it is compared whole: SS_ICON is 3, and a bit
  // test would also take it for SS_CENTER (1) and SS_RIGHT (2).
  const DWORD type = style & SS_TYPEMASK;
  RECT client{};
  GetClientRect(hwnd, &client);
  // The owner draws everything, so this leaves before the background and the sunken edge, with its
  // own EndPaint to match BeginPaint.
  if (type == SS_OWNERDRAW) {
    OwnerDraw(hwnd, dc, ODT_STATIC, 0, 0, client, 0);
    EndPaint(hwnd, &paint);
    return;
  }
  PaintBackground(hwnd, dc, WM_CTLCOLORSTATIC);
  switch (type) {
    case SS_BLACKRECT: FillColour(dc, client, RGB(0, 0, 0)); break;
    case SS_GRAYRECT: FillColour(dc, client, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillColour(dc, client, RGB(255, 255, 255)); break;
    case SS_BLACKFRAME: Outline(dc, client, RGB(0, 0, 0)); break;
    case SS_GRAYFRAME:
    case SS_ETCHEDFRAME: Outline(dc, client, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: Outline(dc, client, RGB(255, 255, 255)); break;
    case SS_ETCHEDHORZ: FillColour(dc, RECT{0, 0, client.right, 1}, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_ETCHEDVERT: FillColour(dc, RECT{0, 0, 1, client.bottom}, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_ICON:
    case SS_BITMAP: break;
    default: {
      UINT format = DT_WORDBREAK;
      if (type == SS_CENTER) format |= DT_CENTER;
      if (type == SS_RIGHT) format |= DT_RIGHT;
      if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE;
      // DT_VCENTER works only with DT_SINGLELINE, so wrapping is dropped; horizontal alignment
      // chosen above survives.
      if ((style & SS_CENTERIMAGE) != 0) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
      Label(dc, TextOf(hwnd), client, format, IsWindowEnabled(hwnd) != FALSE);
    }
  }
  // Drawn last so that the fill or text does not cover the edge.
  if ((style & SS_SUNKEN) != 0) Outline(dc, client, GetSysColor(COLOR_BTNSHADOW));
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_NOTIFY) != 0) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, since WM_PAINT covers the background itself.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() { RegisterPredefinedClass(u"Static", StaticProc, 0, 0); }

}  // namespace qvx::user
