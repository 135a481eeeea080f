// The Configure Color Balance dialog (template 224): a slider from -5 to 5 for each toner,
// edited in the sheet's colorWork.
#pragma once

#include <windef.h>

namespace panelkit {

// Opened modally with the SheetContext as its parameter; ends with IDOK or IDCANCEL.
INT_PTR CALLBACK ColorBalanceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace panelkit
