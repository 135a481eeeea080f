/*
 * Edits a watermark text and inserts variable tokens into it. Initialise fills the text and the
 * list of descriptions; selecting a description enables Add, which finds the token belonging to it
 * through InsertVariableToken. The edited text stays in the control until End copies it to the
 * context on OK. Descriptions and tokens are both loaded from the module's strings, and kVariables
 * pairs them.
 */
#include "dynamic_variables_dialog.h"

#include <strsafe.h>
#include <winbase.h>
#include <winuser.h>

#include "dialog_items.h"
#include "panelkit_ids.h"
#include "sheet_context.h"

namespace panelkit {

namespace {

// Both the size of the local text buffers and the limit InsertVariableToken assumes for its
// caller's buffer, so a text passed to it, like dynamicTextBuffer, must have room for this many
// characters.
constexpr int kTextCharacters = 128;
constexpr int kDescriptionCharacters = 128;
constexpr int kTokenCharacters = 50;

struct Variable {
  UINT description;
  UINT token;
};

// The list box receives only the descriptions, and a token is found by comparing description
// texts, so the order in which the box shows them does not matter.
constexpr Variable kVariables[] = {
    {IDS_VARDESC_USERNAME, IDS_VAR_USERNAME},     {IDS_VARDESC_DATESHORT, IDS_VAR_DATESHORT},
    {IDS_VARDESC_DATELONG, IDS_VAR_DATELONG},     {IDS_VARDESC_DATEDDMMYYYY, IDS_VAR_DATEDDMMYYYY},
    {IDS_VARDESC_TIME, IDS_VAR_TIME},             {IDS_VARDESC_TIMEMIL, IDS_VAR_TIMEMIL},
    {IDS_VARDESC_TIMEHRMN, IDS_VAR_TIMEHRMN},     {IDS_VARDESC_PAGENUMBER, IDS_VAR_PAGENUMBER},
    {IDS_VARDESC_HOSTNAME, IDS_VAR_HOSTNAME},     {IDS_VARDESC_PRINTER, IDS_VAR_PRINTER},
    {IDS_VARDESC_MODELNAME, IDS_VAR_MODELNAME},   {IDS_VARDESC_PERCENT, IDS_VAR_PERCENT}};

SheetContext* ContextOf(HWND dialog) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

void Initialise(HWND dialog, SheetContext* context) {
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
  if (context != nullptr) SetDlgItemTextW(dialog, IDC_VARIABLES_TEXT, context->dynamicTextBuffer);
  WCHAR description[kDescriptionCharacters];
  for (const Variable& variable : kVariables)
    if (LoadText(variable.description, description, kDescriptionCharacters))
      SendDlgItemMessageW(dialog, IDC_VARIABLES_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description));
  // Comes after the text is set: an edit control can answer that with EN_UPDATE, for which
  // DynamicVariablesDlgProc enables OK. This way OK waits for an edit by the user.
  Enable(dialog, IDOK, false);
  Enable(dialog, IDC_VARIABLES_ADD, false);
}

// The selected variable's token: appended when nothing is selected in the text, else in place of
// the selection.
void AddSelectedVariable(HWND dialog) {
  WCHAR text[kTextCharacters];
  GetDlgItemTextW(dialog, IDC_VARIABLES_TEXT, text, kTextCharacters);
  WCHAR description[kDescriptionCharacters] = {};
  const HWND list = GetDlgItem(dialog, IDC_VARIABLES_LIST);
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_GETTEXT takes no buffer size, so the length is tested first: 127 characters and the
  // terminator just fit. A longer entry leaves description empty, and no token is inserted.
  if (index != LB_ERR && SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) < kDescriptionCharacters)
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(description));
  DWORD start = 0;
  DWORD end = 0;
  SendDlgItemMessageW(dialog, IDC_VARIABLES_TEXT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
  // Equal positions mean a caret without a selection. With start and end both 3 the token goes to
  // the end of the text, not to position 3; with 3 and 7 it replaces the four characters from
  // position 3.
  if (start == end) {
    InsertVariableToken(text, description);
    SetDlgItemTextW(dialog, IDC_VARIABLES_TEXT, text);
  } else {
    // Emptying the buffer makes InsertVariableToken produce the token alone, for EM_REPLACESEL to
    // put in place of the selection. FALSE keeps the replacement out of the control's undo.
    text[0] = 0;
    InsertVariableToken(text, description);
    SendDlgItemMessageW(dialog, IDC_VARIABLES_TEXT, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  }
}

// The result is 1 or 2, and IDOK is 1, so the text is copied only after OK. The caller learns the
// difference from dialogResult.
void End(HWND dialog, SheetContext* context, LONG result) {
  if (context != nullptr) {
    if (result == IDOK) GetDlgItemTextW(dialog, IDC_VARIABLES_TEXT, context->dynamicTextBuffer, kTextCharacters);
    context->dialogResult = result;
  }
  EndDialog(dialog, IDOK);
}

}  // namespace

void InsertVariableToken(WCHAR* text, const WCHAR* description) {
  if (text == nullptr || description == nullptr || description[0] == 0) return;
  WCHAR known[kDescriptionCharacters];
  WCHAR token[kTokenCharacters];
  for (const Variable& variable : kVariables) {
    if (!LoadText(variable.description, known, kDescriptionCharacters) || lstrcmpiW(known, description) != 0) continue;
    // StringCchCatW cuts what does not fit and still terminates the text: with 120 characters
    // present, only the first 7 of a longer token are added.
    if (LoadText(variable.token, token, kTokenCharacters)) StringCchCatW(text, kTextCharacters, token);
    return;
  }
}

INT_PTR CALLBACK DynamicVariablesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Initialise(dialog, reinterpret_cast<SheetContext*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case IDC_VARIABLES_TEXT:
      if (code == EN_UPDATE) {
        WCHAR text[kTextCharacters];
        GetDlgItemTextW(dialog, IDC_VARIABLES_TEXT, text, kTextCharacters);
        // A single space already counts as text here.
        Enable(dialog, IDOK, text[0] != 0);
      }
      return TRUE;
    case IDC_VARIABLES_LIST:
      if (code == LBN_SELCHANGE)
        Enable(dialog, IDC_VARIABLES_ADD, SendDlgItemMessageW(dialog, IDC_VARIABLES_LIST, LB_GETCURSEL, 0, 0) != LB_ERR);
      return TRUE;
    case IDC_VARIABLES_ADD:
      if (code == BN_CLICKED) AddSelectedVariable(dialog);
      return TRUE;
    case IDOK:
    case IDCANCEL:
      // The Escape key sends IDCANCEL with a notification code of 0, which equals BN_CLICKED, so
      // it passes this test as a click does.
      if (code == BN_CLICKED) End(dialog, ContextOf(dialog), id == IDOK ? 1 : 2);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace panelkit
