// The Profiles page of the document sheet (template 225): the user's personal profiles for the
// printer's driver, which one the current settings are, and saving, loading, overwriting,
// renaming and deleting them, and going back to the factory defaults.
#pragma once

#include <windef.h>

namespace panelkit {

INT_PTR CALLBACK ProfilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The buttons' enabled state from the shown name and the list's selection; the focus to the list.
void UpdateProfileButtons(HWND page);

}  // namespace panelkit
