// The rules a personal profile's name must pass before it is saved, renamed or imported, in their
// order, and the message box that tells the user which one failed.
#pragma once

#include <windef.h>

#include <optional>

namespace panelkit {

// The string table's message of the first rule the name fails (a trailing space, a reserved name,
// a period, slash or backslash, a name already stored for the printer's driver); none when it
// passes. Leading and inner spaces are allowed.
std::optional<UINT> CheckProfileName(const WCHAR* name, HANDLE printer);

// The message's text, formatted as the profile dialogs show it (the name for a taken one).
bool ProfileMessageText(UINT message, const WCHAR* name, WCHAR* text, int characters);

// The message in an error box captioned caption (a string of the table).
void ShowProfileError(HWND owner, UINT message, const WCHAR* name, UINT caption);

}  // namespace panelkit
