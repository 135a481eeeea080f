// Drawing helpers the platform's controls share. Internal to the window system.
#pragma once

#include <windef.h>

#include <string>
#include <vector>

namespace qvx::user {

void FillColour(HDC dc, const RECT& rect, COLORREF colour);
// A one-pixel outline inside rect.
void Outline(HDC dc, const RECT& rect, COLORREF colour);
// Text in rect with DrawTextW's format; grey when the control is disabled.
void Label(HDC dc, const std::u16string& text, RECT rect, UINT format, bool enabled);
// Asks the parent for the control's colours (WM_CTLCOLOR*) and fills the client area with the
// brush it answers.
void PaintBackground(HWND control, HDC dc, UINT ctlColorMessage);
// Sends WM_DRAWITEM to the control's parent; true when the parent drew.
bool OwnerDraw(HWND control, HDC dc, UINT type, UINT item, UINT state, const RECT& rect, ULONG_PTR data);

// One owner-drawn entry painted alone into a picture of width by height, as PNG bytes.
std::vector<unsigned char> EntryPicture(HWND control, UINT type, UINT item, ULONG_PTR data, int width, int height);

}  // namespace qvx::user
