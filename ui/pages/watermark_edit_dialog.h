// The watermark editor (template 132): name, text, font, size, colour, style, intensity, angle
// and position of one watermark, with a live preview. The Watermark page opens it for Add and
// Edit with the sheet's SheetContext as the dialog's parameter, after setting watermarkEdit,
// watermarkEditIsNew and (for Edit) watermarkEditOldName.
#pragma once

#include <windef.h>

#include "plugin_devmode.h"

namespace panelkit {

// Ends with IDOK once the watermark is saved in the store (watermarkEdit then holds the saved
// record, under the name now stored) and with IDCANCEL, changing nothing, when cancelled.
INT_PTR CALLBACK WatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The watermark as the editor's controls and working position show it.
void CollectWatermark(HWND dialog, WatermarkSpec* record);

}  // namespace panelkit
