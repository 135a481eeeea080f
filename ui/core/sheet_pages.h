// What every page of Panelkit's sheets shares: the page description it is added with, the context
// it keeps in its window, and the conventions of Help and of the sheet's context-help button.
#pragma once

#include <prsht.h>

#include "sheet_context.h"

namespace panelkit {

// A page description of this module for a template and its procedure, carrying context as its
// parameter (none when the context could not be allocated), with the activation context when
// there is one.
PROPSHEETPAGEW PageDescription(WORD templateId, DLGPROC procedure, SheetContext* context);

// WM_INITDIALOG: keeps the context of the page description in the page's window; later
// messages fetch it with PageContext. Either is null when the page has none.
SheetContext* KeepPageContext(HWND page, LPARAM initParam);
SheetContext* PageContext(HWND page);

// What a page does with the three messages every page handles.
struct PageHandlers {
  void (*initDialog)(HWND page, LPARAM lParam);
  void (*command)(HWND page, WPARAM wParam);
  INT_PTR (*notify)(HWND page, const NMHDR* header);
};

// A page's dialog procedure through its handlers: WM_INITDIALOG and WM_COMMAND answer TRUE,
// WM_NOTIFY what its handler answers, any other message FALSE.
INT_PTR DispatchPageMessage(const PageHandlers& handlers, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Every child control of the window disabled.
void DisableAllControls(HWND window);

// The sheet frame's context-help button (WS_EX_CONTEXTHELP) removed or given back, and the title
// bar redrawn; nothing when it already is so.
void SetContextHelpButton(HWND page, bool shown);

// The page conventions for PSN_SETACTIVE (the context-help button goes) and PSN_HELP (ShowHelp);
// true when code was one of them.
bool HandleCommonNotification(HWND page, UINT code);

}  // namespace panelkit
