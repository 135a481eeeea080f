/*
 * Builds a two-button dialog in memory and runs it modally without an owner window. The callback
 * travels as a pointer, through the dialog's creation parameter into its DWLP_USER slot, where
 * each press of Open fetches it.
 */
#include "launcher_window.h"

#include <windows.h>
#include <winuser.h>

#include "dialog_template_builder.h"

namespace {

constexpr WORD kButton = 0x80;
constexpr WORD kOpen = 10;

using Open = std::function<void(HWND owner)>;

INT_PTR CALLBACK LauncherProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == kOpen) {
    (*reinterpret_cast<const Open*>(GetWindowLongPtrW(dialog, DWLP_USER)))(dialog);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Passing the address of open is enough because the modal call returns only after the dialog has
// ended, so the reference outlives its uses.
void RunLauncher(const std::u16string& caption, const Open& open) {
  DialogTemplateBuilder launcher(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 120, 40, caption);
  launcher.Control(kButton, u"&Open", kOpen, BS_PUSHBUTTON | WS_TABSTOP, 7, 7, 50, 14)
      .Control(kButton, u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 63, 7, 50, 14);
  DialogBoxIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(launcher.Bytes()), nullptr, LauncherProc,
                          reinterpret_cast<LPARAM>(&open));
}
