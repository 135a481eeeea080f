/*
 * Wraps the Windows dialog calls that the pages share and takes their strings from the module that
 * ModuleInstance names.
 */
#include "dialog_items.h"

#include <prsht.h>
#include <winuser.h>

#include "module_state.h"

namespace panelkit {

namespace {
constexpr int kMessageCharacters = 1024;
}  // namespace

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Enable(HWND dialog, int id, bool enable) { EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE); }

void Changed(HWND page) { PropSheet_Changed(GetParent(page), page); }

bool LoadText(UINT id, WCHAR* buffer, int characters) {
  if (LoadStringW(ModuleInstance(), id, buffer, characters) > 0) return true;
  // ShowErrorBox uses the buffer without looking at the result, so it must be a terminated string
  // even after a failure; a size of 0 leaves no room for the terminator.
  if (characters > 0) buffer[0] = 0;
  return false;
}

void ShowErrorBox(HWND window, UINT message, int focus) {
  WCHAR text[kMessageCharacters];
  LoadText(message, text, kMessageCharacters);
  MessageBoxW(window, text, nullptr, MB_OK | MB_ICONERROR);
  if (focus != 0) SetFocus(GetDlgItem(window, focus));
}

}  // namespace panelkit
