/*
 * Runs the dialog in which the user types a profile's name, with one message handler shared by the
 * Save and Rename forms. The SheetContext arrives with WM_INITDIALOG, is kept in the window's user
 * data and is fetched again for each command, so it must outlive the dialog. Edits only switch the
 * OK button and, for Rename, record the name; OnOk applies the naming rules and closes the dialog
 * when they pass.
 */
#include "profile_name_dialog.h"

#include <winbase.h>
#include <winuser.h>

#include "output_options_rules.h"
#include "panelkit_ids.h"
#include "profile_items.h"
#include "profile_name_rules.h"
#include "sheet_context.h"

namespace panelkit {

namespace {

enum class Form { Save, Rename };

constexpr int kNameLimit = kProfileNameCharacters - 1;

// Null until Initialise has stored the pointer, and afterwards too if the dialog was created
// without a context.
SheetContext* ContextOf(HWND dialog) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

void EnableOk(HWND dialog, bool enable) { EnableWindow(GetDlgItem(dialog, IDOK), enable ? TRUE : FALSE); }

void Initialise(HWND dialog, Form form, SheetContext* context) {
  // Stored before the box is filled: setting the text sends EN_CHANGE, whose handler looks the
  // context up here.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
  const HWND box = GetDlgItem(dialog, IDC_PROFILE_NAME_BOX);
  // The limit of 127 leaves room for the terminator in the 128-character buffers that read the
  // box.
  SendMessageW(box, EM_LIMITTEXT, kNameLimit, 0);
  if (form == Form::Rename && context != nullptr) SetWindowTextW(box, context->renameFromName);
  EnableOk(dialog, false);
  if (form == Form::Rename) SetFocus(box);
}

// Rename: the text without its trailing spaces is the new name; OK only for a name that is not
// blank and differs from the old one in more than letter case.
void OnTextChanged(HWND dialog, Form form, SheetContext& context) {
  WCHAR text[kProfileNameCharacters] = {};
  GetDlgItemTextW(dialog, IDC_PROFILE_NAME_BOX, text, kProfileNameCharacters);
  if (form == Form::Save) {
    EnableOk(dialog, !IsBlank(text));
    return;
  }
  // "Draft  " becomes "Draft"; spaces at the start or inside the name stay.
  for (int end = lstrlenW(text); end > 0 && text[end - 1] == u' '; --end) text[end - 1] = 0;
  // Written at every edit, before OK is pressed, so the name counts only once dialogResult is
  // IDOK.
  lstrcpynW(context.newProfileName, text, kProfileNameCharacters);
  EnableOk(dialog, !IsBlank(text) && lstrcmpiW(text, context.renameFromName) != 0);
}

void OnOk(HWND dialog, Form form, SheetContext& context) {
  WCHAR text[kProfileNameCharacters] = {};
  GetDlgItemTextW(dialog, IDC_PROFILE_NAME_BOX, text, kProfileNameCharacters);
  const HANDLE printer = context.sheetParams != nullptr ? context.sheetParams->hPrinter : nullptr;
  if (const std::optional<UINT> refused = CheckProfileName(text, printer)) {
    // A refused name leaves the dialog open, with the focus back in the box for correction.
    ShowProfileError(dialog, *refused, text, IDS_PERSONAL_PROFILES);
    SetFocus(GetDlgItem(dialog, IDC_PROFILE_NAME_BOX));
    return;
  }
  // Rename needs no copy here, because OnTextChanged recorded the name at the last edit.
  if (form == Form::Save) lstrcpynW(context.newProfileName, text, kProfileNameCharacters);
  context.dialogResult = IDOK;
  EndDialog(dialog, IDOK);
}

INT_PTR HandleMessage(Form form, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Initialise(dialog, form, reinterpret_cast<SheetContext*>(lParam));
    // FALSE tells the dialog manager to keep the focus that Initialise set on the box; TRUE lets
    // it choose the default control.
    return form == Form::Save ? TRUE : FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  SheetContext* context = ContextOf(dialog);
  const int id = LOWORD(wParam);
  // Without a context there is nowhere to leave a name, so OK closes the dialog as a cancel.
  if (context == nullptr) {
    if (id == IDOK || id == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (id == IDC_PROFILE_NAME_BOX && HIWORD(wParam) == EN_CHANGE) {
    OnTextChanged(dialog, form, *context);
  } else if (id == IDOK) {
    OnOk(dialog, form, *context);
  } else if (id == IDCANCEL) {
    context->dialogResult = IDCANCEL;
    EndDialog(dialog, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ProfileSaveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleMessage(Form::Save, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK ProfileRenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandleMessage(Form::Rename, dialog, message, wParam, lParam);
}

}  // namespace panelkit
