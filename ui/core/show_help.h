// Opening the driver's help from a page: a compiled HTML help file in the HTML help viewer, placed
// beside the property sheet; a classic help file in the classic viewer.
#pragma once

#include <windef.h>

namespace panelkit {

// Nothing when helpFile is none or names neither kind of help file.
void ShowHelp(HWND page, const WCHAR* helpFile);

// The sheet's right edge to the middle of the desktop (its left edge at 0 when it is wider than
// half the desktop), and the help window of the same width to its right, within the desktop.
void PlaceHelpBesideSheet(HWND sheet, HWND help);

}  // namespace panelkit
