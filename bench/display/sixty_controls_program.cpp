// The benchmark's program: a small "Display benchmark" window whose "&Open" button opens a dialog
// of 60 controls ("Sixty controls": labels, edit boxes, check boxes, buttons, OK and Cancel).
// Each opening runs the real dialog code: template, WM_INITDIALOG, controls, modal loop.
#include <windows.h>
#include <winuser.h>

#include <string>

#include "dialog_template_builder.h"
#include "launcher_window.h"

namespace {

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;

std::u16string Numbered(const char16_t* stem, int n) {
  std::u16string text = stem;
  for (char c : std::to_string(n)) text += char16_t(c);
  return text;
}

// 20 labels with 20 edit boxes, 10 check boxes, 8 buttons, OK and Cancel.
DialogTemplateBuilder SixtyControls() {
  DialogTemplateBuilder dialog(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 400, 250, u"Sixty controls");
  for (int i = 0; i < 20; ++i) {
    const short x = short(7 + (i / 10) * 195), y = short(7 + (i % 10) * 16);
    dialog.Control(kStatic, Numbered(u"Field &", i + 1) + u":", 0xFFFF, SS_LEFT, x, short(y + 2), 45, 8);
    dialog.Control(kEdit, Numbered(u"value ", i + 1), WORD(100 + i), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                short(x + 50), y, 135, 13);
  }
  for (int i = 0; i < 10; ++i)
    dialog.Control(kButton, Numbered(u"Option ", i + 1), WORD(200 + i), BS_AUTOCHECKBOX | WS_TABSTOP,
                short(7 + (i % 5) * 78), short(172 + (i / 5) * 14), 75, 10);
  for (int i = 0; i < 8; ++i)
    dialog.Control(kButton, Numbered(u"Action ", i + 1), WORD(300 + i), BS_PUSHBUTTON | WS_TABSTOP,
                short(7 + i * 49), short(205), 46, 14);
  dialog.Control(kButton, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 290, 229, 50, 14);
  dialog.Control(kButton, u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 343, 229, 50, 14);
  return dialog;
}

INT_PTR CALLBACK SixtyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int main() {
  DialogTemplateBuilder sixty = SixtyControls();
  RunLauncher(u"Display benchmark", [&sixty](HWND owner) {
    DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(sixty.Bytes()), owner, SixtyProc, 0);
  });
  return 0;
}
