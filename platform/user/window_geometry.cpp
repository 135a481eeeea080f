#include "user/window_geometry.h"

#include <winerror.h>
#include <winuser.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace qvx::user {

namespace {

struct Geometry {
  RECT window;  // screen coordinates
  int border;
};

// Windows belong to the process, not to a thread: any thread may ask for a window's rectangles.
std::mutex tableLock;
std::map<HWND, Geometry>& Table() {
  static std::map<HWND, Geometry> table;
  return table;
}
std::uintptr_t nextHandle = 0x10000;

bool Find(HWND window, Geometry* geometry) {
  std::lock_guard lock(tableLock);
  const auto found = Table().find(window);
  if (found == Table().end()) return false;
  *geometry = found->second;
  return true;
}

}  // namespace

HWND CreateRectWindow(const RECT& window, int border) {
  if (border < 0 || window.right - window.left <= 2 * border || window.bottom - window.top <= 2 * border) {
    return nullptr;
  }
  std::lock_guard lock(tableLock);
  const auto handle = reinterpret_cast<HWND>(nextHandle);
  nextHandle += 4;
  Table()[handle] = Geometry{window, border};
  return handle;
}

bool DestroyRectWindow(HWND window) {
  std::lock_guard lock(tableLock);
  return Table().erase(window) != 0;
}

}  // namespace qvx::user

using qvx::user::Geometry;

extern "C" {

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Geometry geometry{};
  if (lpRect == nullptr || !qvx::user::Find(hWnd, &geometry)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = geometry.window;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  Geometry geometry{};
  if (lpRect == nullptr || !qvx::user::Find(hWnd, &geometry)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = {0, 0, geometry.window.right - geometry.window.left - 2 * geometry.border,
             geometry.window.bottom - geometry.window.top - 2 * geometry.border};
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  Geometry geometry{};
  if (lpPoint == nullptr || !qvx::user::Find(hWnd, &geometry)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpPoint->x -= geometry.window.left + geometry.border;
  lpPoint->y -= geometry.window.top + geometry.border;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  Geometry geometry{};
  if (lpPoint == nullptr || !qvx::user::Find(hWnd, &geometry)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  lpPoint->x += geometry.window.left + geometry.border;
  lpPoint->y += geometry.window.top + geometry.border;
  return TRUE;
}

}  // extern "C"
