// "Position Watermark" (template 221), opened by the watermark editor on a private copy of the
// sheet's SheetContext: the vertical and horizontal position, each with an offset, in inches or
// millimetres, with a preview of the watermark where it would go.
#pragma once

#include <windef.h>

namespace panelkit {

// Ends with 1 for OK, leaving the chosen position in the copy's four working position fields
// (unchanged when an offset could not be read), and with 2 for Cancel.
INT_PTR CALLBACK PositionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct PositionResult {
  double offsetVertical;
  double offsetHorizontal;
  BYTE unitsInches;
  LONG positionCode;
};

// The position the controls show; false when an offset box does not hold a decimal number,
// which (when report is set) is said in a message, the focus going to that box.
bool CollectPosition(HWND dialog, PositionResult* result, bool report);

}  // namespace panelkit
