// The Manual Color Correction Settings dialog (template 223): the correction of RGB images, text
// and graphics and of all CMYK content, edited in the sheet's colorWork.
#pragma once

#include <windef.h>

namespace panelkit {

// Opened modally with the SheetContext as its parameter; ends with IDOK or IDCANCEL.
INT_PTR CALLBACK ColorCorrectionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace panelkit
