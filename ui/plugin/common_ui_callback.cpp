/*
 * Answers the property sheet for two events on the core driver's pages. When a page becomes
 * active, PageShown notes the driver's items in the SheetContext for the plug-in's other code;
 * when the pages are applied, ItemsApplied turns the current pages-per-sheet and page-order
 * choices into a flag in the private devmode. Without the context or the items, the applied event
 * is still answered but records nothing.
 */
#include "common_ui_callback.h"

#include <winuser.h>

#include <string_view>

#include "plugin_devmode.h"
#include "profile_store.h"
#include "sheet_context.h"
#include "sheet_pages.h"
#include "ui_plugin.h"

namespace panelkit {

namespace {

constexpr int kCornerControl = 8000;
constexpr int kCornerGap = 5;
constexpr LONG kDefaultBookletChoice = 6;
constexpr std::u16string_view kBookletChoiceName = u"Booklet";
constexpr LONG kBackToFrontOrder = 1;

LONG ItemsApplied(POEMCUIPPARAM param) {
  auto* job = static_cast<PluginDevmode*>(param->pOEMDM);
  auto* context = static_cast<SheetContext*>(param->pOEMUserData);
  if (job == nullptr || context == nullptr || context->owner == nullptr) return CPSUICB_ACTION_ITEMS_APPLIED;
  const OPTITEM* nup = context->owner->nupItem();
  const OPTITEM* order = context->owner->pageOrderItem();
  if (nup == nullptr || order == nullptr) return CPSUICB_ACTION_ITEMS_APPLIED;
  job->watermarkByEscape =
      NupIsBooklet(param->hPrinter, nup, nup->Sel) || order->Sel == kBackToFrontOrder ? TRUE : FALSE;
  context->applied = 1;
  return CPSUICB_ACTION_ITEMS_APPLIED;
}

// The control 8000 of the page, when there is one, in the page's bottom right corner.
void MoveCornerControl(HWND page) {
  const HWND control = GetDlgItem(page, kCornerControl);
  if (control == nullptr) return;
  RECT client{};
  RECT bounds{};
  if (!GetClientRect(page, &client) || !GetWindowRect(control, &bounds)) return;
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  // The window rectangle is in screen coordinates and serves only for the size; the position is in
  // the page's client area. A control 80 wide on a page 300 wide goes to x = 300 - 5 - 80 = 215.
  MoveWindow(control, client.right - kCornerGap - width, client.bottom - kCornerGap - height, width, height, TRUE);
}

LONG PageShown(PCPSUICBPARAM callback, POEMCUIPPARAM param) {
  SetContextHelpButton(callback->hDlg, true);
  if (auto* context = static_cast<SheetContext*>(param->pOEMUserData); context != nullptr) {
    context->driverItems = param->pDrvOptItems;
    context->driverItemCount = param->cDrvOptItems;
    context->pluginItemCount = param->cOEMOptItems;
    // Saved only while no such profile exists, so settings changed later do not overwrite it.
    if (!FactoryProfileExists(param->hPrinter))
      SaveProfile(param->pDrvOptItems, kFactoryProfileName, param->hPrinter, *context);
  }
  MoveCornerControl(callback->hDlg);
  // The plug-in adds no items of its own (cOEMOptItems is 0), so these are the core driver's.
  const DWORD marked = param->pDrvOptItems != nullptr ? param->cDrvOptItems + param->cOEMOptItems : 0;
  // The changed flag marks the items that the property sheet is to take up again on the answer
  // returned below.
  for (DWORD i = 0; i < marked; ++i) param->pDrvOptItems[i].Flags |= OPTIF_CHANGED;
  return CPSUICB_ACTION_REINIT_ITEMS;
}

}  // namespace

LONG APIENTRY CommonUiCallback(PCPSUICBPARAM callback, POEMCUIPPARAM param) {
  if (callback == nullptr || param == nullptr) return CPSUICB_ACTION_NONE;
  switch (callback->Reason) {
    case CPSUICB_REASON_APPLYNOW: return ItemsApplied(param);
    case CPSUICB_REASON_SETACTIVE: return PageShown(callback, param);
    default: return CPSUICB_ACTION_NONE;
  }
}

bool NupIsBooklet(HANDLE printer, const OPTITEM* item, LONG selection) {
  if (printer == nullptr || item == nullptr || selection < 0 || item->pOptType == nullptr ||
      item->pOptType->Type != TVOT_LISTBOX || item->pOptType->pOptParam == nullptr)
    return false;
  // Holds only when no choice bears the name. If choice 3 is called "Booklet", selection 3 counts
  // and 6 does not; the first match wins.
  LONG booklet = kDefaultBookletChoice;
  const OPTTYPE& type = *item->pOptType;
  for (WORD choice = 0; choice < type.Count; ++choice) {
    const WCHAR* text = type.pOptParam[choice].pData;
    if (text != nullptr && kBookletChoiceName == text) {
      booklet = choice;
      break;
    }
  }
  return selection == booklet;
}

}  // namespace panelkit
