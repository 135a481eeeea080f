/*
 * Builds the page descriptions for the property sheets and carries the shared SheetContext from
 * there into each page's window. PageDescription puts the pointer into lParam, KeepPageContext
 * moves it to the window's user data at WM_INITDIALOG, and PageContext reads it back for later
 * messages. The dispatcher and the notification helper give the pages common answers to common
 * messages.
 */
#include "sheet_pages.h"

#include <winuser.h>

#include "activation_context.h"
#include "module_state.h"
#include "show_help.h"

namespace panelkit {

PROPSHEETPAGEW PageDescription(WORD templateId, DLGPROC procedure, SheetContext* context) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.dwFlags = PSP_HASHELP;
  page.hInstance = ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEW(templateId);
  page.pfnDlgProc = procedure;
  page.lParam = reinterpret_cast<LPARAM>(context);
  if (const HANDLE activation = ActivationContext(); activation != INVALID_HANDLE_VALUE) {
    // The sheet looks at hActCtx only when this flag is set, so the two go together.
    page.dwFlags |= PSP_USEFUSIONCONTEXT;
    page.hActCtx = activation;
  }
  return page;
}

SheetContext* KeepPageContext(HWND page, LPARAM initParam) {
  // A property sheet page receives its whole PROPSHEETPAGEW as the WM_INITDIALOG parameter, so the
  // context is one step further in, in that record's lParam.
  const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(initParam);
  SheetContext* context = description != nullptr ? reinterpret_cast<SheetContext*>(description->lParam) : nullptr;
  SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
  return context;
}

SheetContext* PageContext(HWND page) { return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(page, GWLP_USERDATA)); }

INT_PTR DispatchPageMessage(const PageHandlers& handlers, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      handlers.initDialog(page, lParam);
      return TRUE;
    case WM_COMMAND:
      handlers.command(page, wParam);
      return TRUE;
    case WM_NOTIFY:
      return handlers.notify(page, reinterpret_cast<const NMHDR*>(lParam));
    default: return FALSE;
  }
}

void DisableAllControls(HWND window) {
  EnumChildWindows(
      window,
      [](HWND child, LPARAM) -> BOOL {
        EnableWindow(child, FALSE);
        return TRUE;
      },
      0);
}

void SetContextHelpButton(HWND page, bool shown) {
  const HWND frame = GetParent(page);
  if (frame == nullptr) return;
  const LONG_PTR style = GetWindowLongPtrW(frame, GWL_EXSTYLE);
  // The comparison spares the title bar a redraw when nothing changes.
  if (((style & WS_EX_CONTEXTHELP) != 0) == shown) return;
  SetWindowLongPtrW(frame, GWL_EXSTYLE, shown ? style | WS_EX_CONTEXTHELP : style & ~LONG_PTR{WS_EX_CONTEXTHELP});
  // A new style does not repaint the frame by itself; a wParam of 1 asks for the entire non-client
  // area.
  SendMessageW(frame, WM_NCPAINT, 1, 0);
}

bool HandleCommonNotification(HWND page, UINT code) {
  if (code == PSN_SETACTIVE) {
    SetContextHelpButton(page, false);
    return true;
  }
  if (code == PSN_HELP) {
    const SheetContext* context = PageContext(page);
    ShowHelp(page, context != nullptr ? context->helpFile : nullptr);
    return true;
  }
  return false;
}

}  // namespace panelkit
