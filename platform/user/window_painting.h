// Windows' pictures: the raster context a window paints into, and its font. Internal.
#pragma once

#include <windef.h>

#include <vector>

namespace qvx::user {

// The window's picture of its client area, made (or remade at a new size) on demand.
HDC SurfaceOf(HWND window);
// The font a window draws its text with: its own (WM_SETFONT), else the platform's.
HFONT FontOf(HWND window);
HFONT DefaultGuiFont();
// Sends WM_PAINT now when the window needs painting.
void PaintNow(HWND window);
// The top-level window as it looks: frame, caption and every visible child painted over it.
// The caller deletes the returned raster context.
HDC PictureOf(HWND top);
// The picture of one window's client area alone (an owner-drawn control), as PNG bytes.
std::vector<unsigned char> ClientPng(HWND window);

}  // namespace qvx::user
