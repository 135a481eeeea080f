// The activation context made from the module's manifest, under which the pages and the dialogs
// they open use version 6 of the common controls. One per process, made on first request.
#pragma once

#include <winuser.h>

namespace panelkit {

// INVALID_HANDLE_VALUE when there is none: the platform offers no activation contexts, the
// module's path cannot be had, or creation failed (the next request tries again).
HANDLE ActivationContext();

// On detach from the process.
void ReleaseActivationContext();

// DialogBoxParamW on this module's template, inside the activation context when there is one, as
// every dialog box a page opens.
INT_PTR ActivatedDialogBox(WORD templateId, HWND owner, DLGPROC procedure, LPARAM parameter);

}  // namespace panelkit
