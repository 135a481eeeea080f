// The Manual Color page of the document sheet (template 107): the printer's colour correction
// (with the manual RGB and CMYK choices of its dialog), the colour balance (with a slider for each
// toner in its dialog) and the toner saving, for printers that offer manual colour correction.
#pragma once

#include <windef.h>

namespace panelkit {

INT_PTR CALLBACK ManualColorPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace panelkit
