// The profile name dialog (template 113) in its two forms: Save, with an empty box, and Rename,
// with the old name (the context's renameFromName) in it. OK applies the name rules; the accepted
// name is left in newProfileName and dialogResult is 1, or 2 when the dialog was cancelled.
#pragma once

#include <windef.h>

namespace panelkit {

INT_PTR CALLBACK ProfileSaveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProfileRenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace panelkit
