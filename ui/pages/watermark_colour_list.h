// The editor's colour list: thirteen named colours, each entry carrying its 0x00BBGGRR value and
// drawn by the dialog as a swatch beside the name.
#pragma once

#include <windef.h>
#include <winuser.h>

namespace panelkit {

// Adds the entries (the list sorts them by name) and selects the one of the colour, or the
// first entry when no entry has it.
void FillColourList(HWND list, COLORREF selected);
// WM_DRAWITEM for an entry of the list; other requests draw nothing.
void DrawColourEntry(const DRAWITEMSTRUCT& item);

}  // namespace panelkit
