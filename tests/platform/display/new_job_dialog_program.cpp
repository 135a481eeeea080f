// A program for the browser tests: shows a "New job" dialog with DialogBoxIndirectParamW (a label
// "&Name:" and its edit box, a check box "&Urgent", a list box of three entries, OK and Cancel)
// and prints what its dialog procedure read when the dialog ended, one line:
//   result=1 name=Ada urgent=1 choice=1
#include <windows.h>
#include <winuser.h>

#include <cstdio>
#include <string>

#include "dialog_template_builder.h"

namespace {

// NewJobProc finds the controls again through these ids, so main must build them with the same
// constants. The two labels get 0xFFFF because no code looks them up.
constexpr WORD kName = 101, kUrgent = 102, kPriority = 103;

// Owned by main and filled on OK alone. After Cancel the defaults are printed: name empty,
// urgent=0, choice=-1. A choice of -1 is also what LB_GETCURSEL answers when no entry is selected.
struct Outcome {
  std::string name;
  UINT urgent = 0;
  LRESULT choice = -1;
};

// Replaces each UTF-16 unit from 0x80 up with one '?', so a character outside the BMP, a surrogate
// pair, yields two.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

INT_PTR CALLBACK NewJobProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Only WM_INITDIALOG carries the Outcome pointer, so it is kept in the dialog for the
      // WM_COMMAND that comes later.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      for (const WCHAR* entry : {u"Low", u"Normal", u"High"})
        SendDlgItemMessageW(dialog, kPriority, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* outcome = reinterpret_cast<Outcome*>(GetWindowLongPtrW(dialog, DWLP_USER));
        WCHAR name[64] = {};
        // The 64 includes the terminating null, so a longer name is cut to 63 units.
        GetDlgItemTextW(dialog, kName, name, 64);
        outcome->name = Narrow(name);
        outcome->urgent = IsDlgButtonChecked(dialog, kUrgent);
        // The list box has no LBS_SORT, so the index follows the order of insertion: 1 is
        // "Normal".
        outcome->choice = SendDlgItemMessageW(dialog, kPriority, LB_GETCURSEL, 0, 0);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int main() {
  constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83;
  DialogTemplateBuilder dialog(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 120, u"New job");
  // Order matters: a label's mnemonic moves the focus to the control after it, so each label
  // stands directly before its edit or list box.
  dialog.Control(kStatic, u"&Name:", 0xFFFF, SS_LEFT, 7, 9, 40, 8)
      .Control(kEdit, u"", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 140, 14)
      .Control(kButton, u"&Urgent", kUrgent, BS_AUTOCHECKBOX | WS_TABSTOP, 50, 26, 80, 10)
      .Control(kStatic, u"&Priority:", 0xFFFF, SS_LEFT, 7, 42, 40, 8)
      .Control(kListBox, u"", kPriority, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 50, 40, 140, 40)
      .Control(kButton, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 99, 50, 14)
      .Control(kButton, u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 99, 50, 14);
  Outcome outcome;
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(dialog.Bytes()), nullptr, NewJobProc,
                              reinterpret_cast<LPARAM>(&outcome));
  std::printf("result=%ld name=%s urgent=%u choice=%ld\n", long(result), outcome.name.c_str(), outcome.urgent,
              long(outcome.choice));
  return result == IDOK ? 0 : 1;
}
