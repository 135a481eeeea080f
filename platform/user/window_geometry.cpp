#include "user/window_geometry.h"

#include <winerror.h>
#include <winuser.h>

#include <memory>

#include "base/handle_table.h"

namespace qvx::user {

namespace {

struct Geometry {
  RECT window;  // screen coordinates
  int border;
};

// Windows belong to the process, not to a thread: any thread may ask for a window's rectangles.
constexpr base::HandleTable<Geometry> kTable(base::HandleKind::kWindow);

bool Find(HWND window, Geometry* geometry) {
  const std::shared_ptr<Geometry> found = kTable.Find(reinterpret_cast<uintptr_t>(window));
  if (found == nullptr) return false;
  *geometry = *found;
  return true;
}

}  // namespace

HWND CreateRectWindow(const RECT& window, int border) {
  if (border < 0 || window.right - window.left <= 2 * border || window.bottom - window.top <= 2 * border) {
    return nullptr;
  }
  return reinterpret_cast<HWND>(kTable.Add(std::make_shared<Geometry>(Geometry{window, border})));
}

bool DestroyRectWindow(HWND window) {
  return kTable.Remove(reinterpret_cast<uintptr_t>(window)) != nullptr;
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
