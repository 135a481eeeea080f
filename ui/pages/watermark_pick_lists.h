// The two lists of stored watermarks that the Watermark page opens: "Select a Watermark to Edit"
// (template 136), which hands one name to the editor, and "Select Watermark(s) to Remove"
// (template 135), which deletes the chosen names after asking. Both are created with the sheet's
// SheetContext.
#pragma once

#include <windef.h>

#include "sheet_context.h"

namespace panelkit {

// Ends with IDOK, the chosen name in watermarkEditOldName, or IDCANCEL.
INT_PTR CALLBACK PickWatermarkToEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with IDCANCEL; every removal is made in the store at once.
INT_PTR CALLBACK RemoveWatermarksDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The end of OK and of a double-click in the edit list: the selected name (1 to 127 characters)
// into watermarkEditOldName, watermarkEdit reset for the editor; ends the dialog with IDOK.
void AcceptEditChoice(HWND dialog, SheetContext& context);

}  // namespace panelkit
