// The editor's font list: every face the printer's device context offers, each once.
#pragma once

#include <windef.h>

namespace panelkit {

// Fills the (sorted) list from a device context made for the printer; without one the list
// stays empty.
void FillFontList(HWND list, HANDLE printer, const WCHAR* printerName);

}  // namespace panelkit
