// What the pages and dialogs ask of their own controls by identifier, and how they report an
// entry they refuse.
#pragma once

#include <windef.h>

namespace panelkit {

bool Checked(HWND dialog, int id);
void Enable(HWND dialog, int id, bool enable);

// Tells the sheet that the page has changes to apply.
void Changed(HWND page);

// The module's string into buffer; false, with buffer empty, when the module has none.
bool LoadText(UINT id, WCHAR* buffer, int characters);

// The module's message in an error box owned by the window (the system's caption, error icon),
// then the focus on the control focus (none for 0). The box shows even when the module lacks the
// text, so a refusal is never silent.
void ShowErrorBox(HWND window, UINT message, int focus);

}  // namespace panelkit
