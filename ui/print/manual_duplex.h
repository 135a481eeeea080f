// The manual-duplex prompt: shown between the two sides of a job by a process of its own, started
// through rundll32 so that the printing program never waits for it.
#pragma once

#include <winuser.h>

namespace panelkit {

// Starts rundll32 "<this module>",CreateManualDuplexDlg in the driver directory; the outcome is
// not reported.
void LaunchManualDuplexPrompt();

// The prompt (dialog 110) modally, owned by owner; its result. Where no display shows this
// process's windows, nobody could press OK: the prompt's words go to standard error instead and
// the result is IDOK.
INT_PTR ShowManualDuplexPrompt(HWND owner);

INT_PTR CALLBACK ManualDuplexDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace panelkit
