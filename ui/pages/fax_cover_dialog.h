// The fax cover page information dialog (template 130), opened from the Output Options page: which
// blocks the cover page shows, the sender's details and the comment, kept in the sheet's coverWork.
#pragma once

#include <windef.h>

namespace panelkit {

// Created with the sheet's SheetContext; ends with IDOK (coverWork stored) or IDCANCEL.
INT_PTR CALLBACK FaxCoverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void EnableSenderGroup(HWND dialog, bool enable);
void EnableCommentsGroup(HWND dialog, bool enable);
// OK is enabled exactly when at least one of the three blocks is chosen.
void UpdateOkButton(HWND dialog);

}  // namespace panelkit
