/*
 * Runs the message handling of a dialog that edits colorWork and leaves the controls to the show
 * and store functions it is given. The context travels from the lParam of WM_INITDIALOG into the
 * window's user data, from where EditedContext fetches it for both steps.
 */
#include "color_work_dialog.h"

#include <winuser.h>

#include "sheet_context.h"

namespace panelkit {

namespace {

SheetContext* EditedContext(HWND dialog) {
  auto* context = reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->pOEMDM == nullptr) return nullptr;
  return context;
}

}  // namespace

INT_PTR ColorWorkDialogMessage(const ColorWorkDialog& dialogKind, HWND dialog, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Has to come first, since EditedContext reads the pointer back from the window.
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      if (SheetContext* context = EditedContext(dialog)) dialogKind.show(dialog, context->colorWork);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        if (SheetContext* context = EditedContext(dialog)) dialogKind.store(dialog, context->colorWork);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace panelkit
