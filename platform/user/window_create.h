// Window creation for the window system's own callers: a dialog's state is in place before the
// first message reaches the new window. Internal.
#pragma once

#include <windef.h>

#include <memory>

#include "user/dialog_state.h"

namespace qvx::user {

HWND CreateWindowObject(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter,
                        std::unique_ptr<DialogState> dialog = nullptr);

}  // namespace qvx::user
