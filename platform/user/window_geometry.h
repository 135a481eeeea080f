// Bare windows made straight from a rectangle, for painting a picture through a window (a preview
// box) without a dialog around it.
#pragma once

#include <windef.h>

namespace qvx::user {

// A window whose outer rectangle is `window` in screen coordinates and whose client area is the
// window less `border` units on every side. Null when the rectangle is empty or the border leaves
// no client area.
HWND CreateRectWindow(const RECT& window, int border);
// False for a handle that is not a window.
bool DestroyRectWindow(HWND window);

}  // namespace qvx::user
