// The non-client area the window system gives a window of a style: border and caption widths.
#pragma once

#include <windef.h>
#include <winuser.h>

namespace qvx::user {

constexpr int kCaptionHeight = 24;

inline RECT FrameOf(DWORD style, DWORD exStyle) {
  int border = 0;
  if ((style & WS_CHILD) == 0) {
    if ((style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) border = 1;
  } else {
    if ((style & WS_BORDER) != 0) border = 1;
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) border = 2;
  }
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  return RECT{border, border + caption, border, border};
}

}  // namespace qvx::user
