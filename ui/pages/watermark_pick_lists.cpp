#include "watermark_pick_lists.h"

#include <winuser.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "devmode_defaults.h"
#include "dialog_items.h"
#include "panelkit_ids.h"
#include "watermark_list.h"
#include "watermark_store.h"

namespace panelkit {

namespace {

constexpr int kMessageCharacters = 1024;

// The edit list's own procedure, kept when the list is subclassed to see double-clicks.
WNDPROC previousEditListProc = nullptr;

SheetContext* DialogContext(HWND dialog) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// The context when the dialog may act: with the printer, the job's devmodes and the core helper.
SheetContext* UsableContext(HWND dialog) {
  SheetContext* context = DialogContext(dialog);
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->hPrinter == nullptr ||
      context->sheetParams->pOEMDM == nullptr || context->sheetParams->pPublicDM == nullptr ||
      context->coreUi == nullptr)
    return nullptr;
  return context;
}

// The list's store, when the context has the job's record and the printer to read it for.
bool CanFill(const SheetContext* context) {
  return context != nullptr && context->sheetParams != nullptr && context->sheetParams->pOEMDM != nullptr &&
         context->sheetParams->hPrinter != nullptr;
}

// "Are you sure ...?" with its warning caption; true for Yes.
bool ConfirmRemoval(HWND owner) {
  WCHAR text[kMessageCharacters];
  WCHAR caption[kMessageCharacters];
  LoadText(IDS_CONFIRM_REMOVE_WATERMARKS, text, kMessageCharacters);
  const bool titled = LoadText(IDS_WARNING, caption, kMessageCharacters);
  return MessageBoxW(owner, text, titled ? caption : nullptr, MB_YESNO | MB_ICONWARNING) == IDYES;
}

LRESULT CALLBACK EditListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) {
    const HWND dialog = GetParent(list);
    SheetContext* context = DialogContext(dialog);
    // A double-click below the entries, outside the list's client area, chooses nothing.
    if (context != nullptr && HIWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam)) == 0)
      AcceptEditChoice(dialog, *context);
  }
  return CallWindowProcW(previousEditListProc, list, message, wParam, lParam);
}

void InitEditDialog(HWND dialog, SheetContext* context) {
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
  const HWND list = GetDlgItem(dialog, IDC_PICK_EDIT_LIST);
  if (list == nullptr) return;
  if (CanFill(context)) {
    FillWatermarkList(context->sheetParams->hPrinter, list);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
  }
  previousEditListProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditListProc)));
}

void EnableRemove(HWND dialog) {
  const LRESULT selected = SendDlgItemMessageW(dialog, IDC_REMOVE_LIST, LB_GETSELCOUNT, 0, 0);
  EnableWindow(GetDlgItem(dialog, IDC_REMOVE_CHOSEN), selected > 0 ? TRUE : FALSE);
}

// Asks once, then deletes every selected name; a name that cannot be deleted is reported and the
// others still go. The list is read again from the store afterwards.
void RemoveChosen(HWND dialog, const SheetContext& context) {
  const HWND list = GetDlgItem(dialog, IDC_REMOVE_LIST);
  const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return;
  if (!ConfirmRemoval(dialog)) return;
  std::vector<int> chosen(static_cast<size_t>(count));
  const LRESULT got = SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(chosen.data()));
  chosen.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
  const HANDLE printer = context.sheetParams->hPrinter;
  for (int index : chosen) {
    const std::u16string name = WatermarkNameAt(list, index);
    if (name.empty()) continue;
    if (!DeleteWatermark(printer, name.c_str())) ShowErrorBox(dialog, IDS_ERROR_REGISTRY_REMOVE, 0);
  }
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  FillWatermarkList(printer, list);
  EnableWindow(GetDlgItem(dialog, IDC_REMOVE_CHOSEN), FALSE);
  SetFocus(GetDlgItem(dialog, IDCANCEL));
}

}  // namespace

void AcceptEditChoice(HWND dialog, SheetContext& context) {
  context.watermarkEditIsNew = 0;
  SetWatermarkDefaults(&context.watermarkEdit);
  const HWND list = GetDlgItem(dialog, IDC_PICK_EDIT_LIST);
  const std::u16string name = WatermarkNameAt(list, SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (!name.empty()) {
    std::fill(std::begin(context.watermarkEditOldName), std::end(context.watermarkEditOldName), u'\0');
    name.copy(context.watermarkEditOldName, kWatermarkNameCapacity - 1);
  }
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PickWatermarkToEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitEditDialog(dialog, reinterpret_cast<SheetContext*>(lParam));
      return TRUE;
    case WM_COMMAND: {
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      SheetContext* context = UsableContext(dialog);
      if (LOWORD(wParam) == IDOK && context != nullptr) {
        AcceptEditChoice(dialog, *context);
      } else if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        // Without a context nothing can be chosen; the dialog still closes.
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK RemoveWatermarksDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* context = reinterpret_cast<SheetContext*>(lParam);
      SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
      if (CanFill(context)) {
        FillWatermarkList(context->sheetParams->hPrinter, GetDlgItem(dialog, IDC_REMOVE_LIST));
        EnableRemove(dialog);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Closing never depends on the context, so the dialog cannot be left stuck open.
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      const SheetContext* context = UsableContext(dialog);
      if (context == nullptr || lParam == 0) return TRUE;
      if (id == IDC_REMOVE_LIST && HIWORD(wParam) == LBN_SELCHANGE) EnableRemove(dialog);
      if (id == IDC_REMOVE_CHOSEN && HIWORD(wParam) == BN_CLICKED) RemoveChosen(dialog, *context);
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace panelkit
