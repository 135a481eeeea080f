/*
 * Stores where windows are and converts between desktop, parent and client coordinates. Moving and
 * sizing run through Place, which updates the rectangle under the window lock, then sends WM_SIZE
 * and WM_MOVE with that lock released. SetWindowPos adds child z order and visibility to this, and
 * SetWindowPlacement first turns desktop coordinates into the parent's. The frame widths separate
 * a window's outer rectangle from its client area, so they must be set before client sizes mean
 * anything. A new desktop size is stored first, and then visible top-level windows are pulled back
 * inside it.
 */
#include "user/window_geometry.h"

#include <winerror.h>
#include <winuser.h>

#include <algorithm>
#include <atomic>

#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_frame.h"

namespace qvx::user {

namespace {

// Atomic because these are read without the window lock. The values here hold until SetDesktopSize
// is called.
std::atomic<int> desktopWidth{1280};
std::atomic<int> desktopHeight{1024};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

int DesktopWidth() { return desktopWidth; }
int DesktopHeight() { return desktopHeight; }

// A window placed for a larger desktop (one laid out before the page told its size, or a
// browser window made smaller) moves back onto the desktop, its top-left corner first.
static BOOL CALLBACK BringOntoDesktop(HWND top, LPARAM) {
  RECT rect{};
  // Returning TRUE keeps the enumeration going, so a hidden window or one that has just vanished
  // does not stop the rest from being moved.
  if (IsWindowVisible(top) == FALSE || GetWindowRect(top, &rect) == FALSE) return TRUE;
  // On a desktop 1280 wide, a window 400 wide at 1100 moves to 880. One 1500 wide gives 1280 -
  // 1500 = -220, which the outer max turns into 0, so its left edge stays reachable.
  const int x = std::max(0, std::min<int>(rect.left, DesktopWidth() - (rect.right - rect.left)));
  const int y = std::max(0, std::min<int>(rect.top, DesktopHeight() - (rect.bottom - rect.top)));
  if (x != rect.left || y != rect.top) SetWindowPos(top, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void SetDesktopSize(int width, int height) {
  // An empty size is ignored and the previous one stays in force.
  if (width <= 0 || height <= 0) return;
  desktopWidth = width;
  desktopHeight = height;
  MoveWindow(GetDesktopWindow(), 0, 0, width, height, FALSE);
  // Has to follow the two stores above, since the callback reads the new size through DesktopWidth
  // and DesktopHeight.
  EnumWindows(BringOntoDesktop, 0);
}

HWND CreateRectWindow(const RECT& window, int border) {
  // At least one unit of client area must remain: with a border of 2, a width of 4 is refused and
  // a width of 5 leaves 1. With a border of 0 this still rejects empty and inverted rectangles.
  if (border < 0 || window.right - window.left <= 2 * border || window.bottom - window.top <= 2 * border) {
    return nullptr;
  }
  const HWND handle = CreateWindowExW(0, u"#32769", u"", WS_POPUP, window.left, window.top, window.right - window.left,
                                      window.bottom - window.top, nullptr, nullptr, nullptr, nullptr);
  // WS_POPUP alone gets a frame of zero widths from FrameOf, so the requested border is written
  // once the window exists. A failed creation finds no window and returns null.
  if (const std::shared_ptr<Window> found = FindWindow(handle)) {
    WindowGuard guard(WindowLock());
    found->frame = {border, border, border, border};
  }
  return handle;
}

bool DestroyRectWindow(HWND window) { return DestroyWindow(window) != FALSE; }

// Moves and sizes a window (rect in its parent's client coordinates) and tells it.
bool Place(HWND handle, const RECT& rect, bool move, bool size) {
  const std::shared_ptr<Window> window = CheckWindow(handle);
  if (window == nullptr) return false;
  RECT old{};
  RECT next{};
  {
    WindowGuard guard(WindowLock());
    old = window->rect;
    next = old;
    // Shifts both corners, so a move alone keeps the size. Sizing then measures from the resulting
    // corner: {10,10,110,60} given {0,0,200,80} with only `size` set becomes {10,10,210,90}.
    if (move) OffsetRect(&next, rect.left - old.left, rect.top - old.top);
    if (size) {
      // A negative width or height is stored as 0, which keeps right >= left and bottom >= top.
      next.right = next.left + std::max<LONG>(rect.right - rect.left, 0);
      next.bottom = next.top + std::max<LONG>(rect.bottom - rect.top, 0);
    }
    window->rect = next;
  }
  // Compared with the old rectangle, so placing a window where it already is sends no messages and
  // reports no change.
  const bool moved = next.left != old.left || next.top != old.top;
  const bool sized = next.right - next.left != old.right - old.left || next.bottom - next.top != old.bottom - old.top;
  if (sized) {
    RECT client{};
    // WM_SIZE carries the client size, not the outer one, so it is read back after the new
    // rectangle is stored.
    GetClientRect(handle, &client);
    Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  if (moved) Send(handle, WM_MOVE, 0, MAKELPARAM(next.left, next.top));
  if (moved || sized) Changed(handle);
  return true;
}

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return FALSE;
  if (lpRect == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  WindowGuard guard(WindowLock());
  *lpRect = window->rect;
  // A child's rectangle is relative to its parent's client area: with that area at (101,125) on
  // the desktop, a child at (10,10) is reported at (111,135).
  if ((window->style & WS_CHILD) != 0) {
    const RECT parent = ClientOnDesktop(window->parent);
    OffsetRect(lpRect, parent.left, parent.top);
  }
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return FALSE;
  if (lpRect == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  WindowGuard guard(WindowLock());
  // The client area starts at 0,0, so right and bottom are its width and height. A 300 by 200
  // window with frame {1,25,1,1} yields 298 by 174; a frame larger than the window yields 0.
  const RECT& r = window->rect;
  const RECT& f = window->frame;
  *lpRect = {0, 0, std::max<LONG>(r.right - r.left - f.left - f.right, 0),
             std::max<LONG>(r.bottom - r.top - f.top - f.bottom, 0)};
  return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  if ((hWndFrom != nullptr && CheckWindow(hWndFrom) == nullptr) || (hWndTo != nullptr && CheckWindow(hWndTo) == nullptr))
    return 0;
  // A null window stands for the desktop, whose origin is 0,0. From a client area at x 100 to one
  // at x 30, dx is 70 and a point at 5 becomes 75.
  const RECT from = hWndFrom != nullptr ? ClientOnDesktop(hWndFrom) : RECT{};
  const RECT to = hWndTo != nullptr ? ClientOnDesktop(hWndTo) : RECT{};
  const LONG dx = from.left - to.left;
  const LONG dy = from.top - to.top;
  for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // Two windows with the same origin give a result of 0, as a failure does; the cleared last error
  // tells them apart.
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  // Checked here because MapWindowPoints skips a null array without failing.
  if (lpPoint == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  MapWindowPoints(nullptr, hWnd, lpPoint, 1);
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  if (lpPoint == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  MapWindowPoints(hWnd, nullptr, lpPoint, 1);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL /*bRepaint*/) {
  return Place(hWnd, RECT{X, Y, X + nWidth, Y + nHeight}, true, true) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return FALSE;
  // HWND_TOPMOST and HWND_NOTOPMOST leave the order alone, and below only children are reordered,
  // within their parent's list.
  if ((uFlags & SWP_NOZORDER) == 0 && hWndInsertAfter != HWND_TOPMOST && hWndInsertAfter != HWND_NOTOPMOST) {
    WindowGuard guard(WindowLock());
    if ((window->style & WS_CHILD) != 0) {
      if (const std::shared_ptr<Window> parent = FindWindow(window->parent)) {
        auto& siblings = parent->children;
        // Removed before the position is looked up, because erasing invalidates iterators. Moving
        // A behind B in A, B, C leaves B, C, finds B, steps past it and gives B, A, C. If the
        // window to follow is not a sibling, the moved one goes last.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hWnd), siblings.end());
        auto at = siblings.begin();
        if (hWndInsertAfter == HWND_BOTTOM) {
          at = siblings.end();
        } else if (hWndInsertAfter != HWND_TOP) {
          at = std::find(siblings.begin(), siblings.end(), hWndInsertAfter);
          if (at != siblings.end()) ++at;
        }
        siblings.insert(at, hWnd);
      }
    }
  }
  // Placement comes before showing, so a window that is moved and shown in one call appears at its
  // new position.
  if (!Place(hWnd, RECT{X, Y, X + cx, Y + cy}, (uFlags & SWP_NOMOVE) == 0, (uFlags & SWP_NOSIZE) == 0)) return FALSE;
  if ((uFlags & SWP_SHOWWINDOW) != 0) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
  if ((uFlags & SWP_HIDEWINDOW) != 0) ShowWindow(hWnd, SW_HIDE);
  if ((uFlags & SWP_FRAMECHANGED) != 0) Changed(hWnd);
  return TRUE;
}

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  if (lpwndpl == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  lpwndpl->length = sizeof(WINDOWPLACEMENT);
  lpwndpl->flags = 0;
  lpwndpl->showCmd = IsWindowVisible(hWnd) ? SW_SHOWNORMAL : SW_HIDE;
  lpwndpl->ptMinPosition = {-1, -1};
  lpwndpl->ptMaxPosition = {-1, -1};
  GetWindowRect(hWnd, &lpwndpl->rcNormalPosition);
  return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  if (lpwndpl == nullptr || lpwndpl->length != sizeof(WINDOWPLACEMENT)) return Fail(ERROR_INVALID_PARAMETER);
  // The placement is in desktop coordinates, as GetWindowPlacement returns it, while Place expects
  // the parent's client coordinates. For a child only the corner is converted and the rectangle
  // shifted, which preserves its size.
  RECT target = lpwndpl->rcNormalPosition;
  if ((GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) != 0) {
    const HWND parent = GetParent(hWnd);
    POINT corner{target.left, target.top};
    ScreenToClient(parent, &corner);
    OffsetRect(&target, corner.x - target.left, corner.y - target.top);
  }
  Place(hWnd, target, true, true);
  ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL /*bMenu*/, DWORD dwExStyle) {
  if (lpRect == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Uses the same widths that window creation does, so the result yields the wanted client size.
  // For a captioned top-level style, {0,0,200,100} becomes {-1,-25,201,101}.
  const RECT frame = FrameOf(dwStyle, dwExStyle);
  lpRect->left -= frame.left;
  lpRect->top -= frame.top;
  lpRect->right += frame.right;
  lpRect->bottom += frame.bottom;
  return TRUE;
}

}  // extern "C"
