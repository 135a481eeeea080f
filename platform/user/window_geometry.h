// Windows as rectangles: where a window lies on the screen and where its client area lies inside
// it. The window system builds its windows on these; for now they are made directly.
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
