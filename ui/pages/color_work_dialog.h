// What the two Manual Color dialogs share: the SheetContext they get as their parameter, their
// controls filled from colorWork when they open, colorWork written back only on OK.
#pragma once

#include <windef.h>

#include "plugin_devmode.h"

namespace panelkit {

struct ColorWorkDialog {
  void (*show)(HWND dialog, const ColorSettings& work);
  void (*store)(HWND dialog, ColorSettings& work);
};

// The dialog procedure's answer for a message; the dialog ends with IDOK or IDCANCEL. Without the
// job's record the dialog shows its controls empty and OK changes nothing.
INT_PTR ColorWorkDialogMessage(const ColorWorkDialog& dialogKind, HWND dialog, UINT message, WPARAM wParam,
                               LPARAM lParam);

}  // namespace panelkit
