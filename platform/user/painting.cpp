// Painting: every window paints into a raster picture of its client area, which BeginPaint hands
// out; a window's picture on the desktop is its own picture with its children's drawn over it.
#include <wingdi.h>
#include <winuser.h>

#include "gdi/raster_dc.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

constexpr int kScreenDpi = 96;

}  // namespace

// Returns the window's cached raster DC, made on first use and replaced when the client size
// changes. Replacing it deletes the old DC and its picture, so do not keep the handle across a
// resize. An empty client area still gets one pixel each way: 200 by 0 becomes 200 by 1.
HDC SurfaceOf(HWND handle) {
  const std::shared_ptr<Window> window = FindWindow(handle);
  if (window == nullptr) return nullptr;
  RECT client{};
  GetClientRect(handle, &client);
  const int width = std::max<int>(client.right, 1);
  const int height = std::max<int>(client.bottom, 1);
  WindowGuard guard(WindowLock());
  if (window->surface != nullptr && GetDeviceCaps(window->surface, HORZRES) == width &&
      GetDeviceCaps(window->surface, VERTRES) == height)
    return window->surface;
  if (window->surface != nullptr) DeleteDC(window->surface);
  window->surface = gdi::CreateRasterDc(width, height, kScreenDpi);
  return window->surface;
}

HFONT FontOf(HWND window) {
  const auto font = reinterpret_cast<HFONT>(Send(window, WM_GETFONT, 0, 0));
  return font != nullptr ? font : DefaultGuiFont();
}

HFONT DefaultGuiFont() {
  // Made once and shared by every caller, so nobody may delete it. The negative height asks for a
  // character height of 12 rather than a cell height.
  static const HFONT font = [] {
    LOGFONTW description{};
    description.lfHeight = -12;
    description.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Liberation Sans";
    std::copy(std::begin(face), std::end(face), description.lfFaceName);
    return CreateFontIndirectW(&description);
  }();
  return font;
}

void PaintNow(HWND window) {
  const std::shared_ptr<Window> found = FindWindow(window);
  if (found == nullptr) return;
  bool invalid = false;
  {
    // The flag is copied and the lock released before WM_PAINT is sent, because painting calls
    // BeginPaint, which takes the same lock.
    WindowGuard guard(WindowLock());
    invalid = found->invalid;
  }
  if (invalid) Send(window, WM_PAINT, 0, 0);
}

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

// The rectangle and the erase flag are ignored: the whole window counts as changed.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* /*lpRect*/, BOOL /*bErase*/) {
  if (hWnd == nullptr) return TRUE;
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  Changed(hWnd);
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  PaintNow(hWnd);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr || lpPaint == nullptr) return nullptr;
  const HDC dc = SurfaceOf(hWnd);
  if (dc == nullptr) return nullptr;
  {
    WindowGuard guard(WindowLock());
    // Cleared before any drawing, so a change made while painting marks the window again instead
    // of being lost.
    window->invalid = false;
  }
  // Matched by RestoreDC in EndPaint. The DC outlives this paint, so the font and background mode
  // set below must not stay in it.
  SaveDC(dc);
  SelectObject(dc, FontOf(hWnd));
  SetBkMode(dc, TRANSPARENT);
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = dc;
  GetClientRect(hWnd, &lpPaint->rcPaint);
  // A zero answer to WM_ERASEBKGND means nobody erased the background, and fErase passes that on
  // to the painter.
  lpPaint->fErase = Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
  return dc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (CheckWindow(hWnd) == nullptr || lpPaint == nullptr) return FALSE;
  RestoreDC(lpPaint->hdc, -1);
  return TRUE;
}

// Hands out the same surface BeginPaint uses, without saving its state: what the caller selects
// stays selected after ReleaseDC.
HDC WINAPI GetDC(HWND hWnd) {
  if (hWnd != nullptr && CheckWindow(hWnd) == nullptr) return nullptr;
  const HDC dc = SurfaceOf(hWnd != nullptr ? hWnd : GetDesktopWindow());
  if (dc != nullptr) SelectObject(dc, FontOf(hWnd != nullptr ? hWnd : GetDesktopWindow()));
  return dc;
}

int WINAPI ReleaseDC(HWND /*hWnd*/, HDC hDC) { return hDC != nullptr ? 1 : 0; }

}  // extern "C"
