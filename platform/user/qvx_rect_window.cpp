// The window system's part of the platform's interface for its programs: rectangle windows.
#include <qvx_platform.h>

#include "user/window_geometry.h"

HWND QvxCreateRectWindow(const RECT& window, int border) { return qvx::user::CreateRectWindow(window, border); }

bool QvxDestroyRectWindow(HWND window) { return qvx::user::DestroyRectWindow(window); }
