// CommonUIProp: the core driver shows its own option items and lets the plug-in see them.
#include <winbase.h>

#include <cstring>
#include <string_view>

#include "common_ui_callback.h"
#include "sheet_context.h"
#include "string_compare.h"
#include "ui_plugin.h"

namespace panelkit {

namespace {

// Installable options that must keep the description's values: hidden from the device settings.
constexpr std::string_view kHiddenInstallableOptions[] = {"HasPrintandHold", "HasManualColorCorrection",
                                                          "HasKeepPreviousPHJobs", "HasManualDuplex"};

// The core driver keeps a pointer to its USERDATA in the item's UserData. Items without one have
// no keyword, so callers must expect null.
PCSTR ItemKeyword(const OPTITEM& item) {
  if (item.UserData == 0) return nullptr;
  return reinterpret_cast<const USERDATA*>(item.UserData)->pKeyWordName;
}

bool IsHidden(const OPTITEM& item) { return (item.Flags & OPTIF_HIDE) != 0; }

}  // namespace

// Accepts the document and printer modes only. The document branch can keep pointers into the item
// array, while the printer branch merely changes flags in it.
HRESULT STDMETHODCALLTYPE UiPlugin::CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) {
  if ((dwMode != OEMCUIP_DOCPROP && dwMode != OEMCUIP_PRNPROP) || pOemCUIPParam == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  // Without an item array the core driver asks how many items the plug-in adds: none.
  if (pOemCUIPParam->pOEMOptItems == nullptr) {
    pOemCUIPParam->cOEMOptItems = 0;
    return S_OK;
  }
  if (dwMode == OEMCUIP_DOCPROP) return CommonUIPropDocument(pOemCUIPParam);
  CommonUIPropPrinter(pOemCUIPParam);
  return S_OK;
}

HRESULT UiPlugin::CommonUIPropDocument(POEMCUIPPARAM param) {
  // Here the context comes from the option item side, before any sheet parameters are known:
  // sheetParams and helpFile stay null until DocumentPropertySheets finds this context and
  // completes it.
  if (sheetContext_ == nullptr && param->hOEMHeap != nullptr) {
    auto* context = static_cast<SheetContext*>(HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(SheetContext)));
    if (context != nullptr) {
      context->coreUi = coreUi_;
      context->owner = this;
      context->noPermission = (param->dwFlags & DM_NOPERMISSION) != 0 ? 1 : 0;
      if (param->pOEMDM != nullptr)
        context->watermarkOrder = static_cast<const PluginDevmode*>(param->pOEMDM)->watermarkOrder;
      context->applied = 0;
    }
    // A failed allocation leaves this null, and the callback's user data below is then null as
    // well.
    sheetContext_ = context;
  }
  // The callback gets at the plug-in's state through this pointer, so it must be the same context
  // that the pages use.
  param->pOEMUserData = sheetContext_;
  param->OEMCUIPCallback = CommonUiCallback;

  for (DWORD i = 0; param->pDrvOptItems != nullptr && i < param->cDrvOptItems; ++i) {
    OPTITEM& item = param->pDrvOptItems[i];
    // A hidden item is not remembered, even if its ID or keyword would match.
    if (IsHidden(item)) continue;
    if (item.DMPubID == DMPUB_PAGEORDER) {
      pageOrderItem_ = &item;
    } else if (item.DMPubID == DMPUB_NUP) {
      nupItem_ = &item;
    }
    const PCSTR keyword = ItemKeyword(item);
    // Fallback for a page order item that carries the keyword but not the public ID. It applies
    // only while none is known, whereas a DMPUB_PAGEORDER item found later in the array still
    // replaces it.
    if (pageOrderItem_ == nullptr && keyword != nullptr && std::strcmp(keyword, "OutputOrder") == 0)
      pageOrderItem_ = &item;
  }
  return S_OK;
}

// Compares each keyword with the hidden list, ignoring case. Only the flag is added, so the item's
// other flags and its selection stay as they are.
void UiPlugin::CommonUIPropPrinter(POEMCUIPPARAM param) {
  for (DWORD i = 0; param->pDrvOptItems != nullptr && i < param->cDrvOptItems; ++i) {
    OPTITEM& item = param->pDrvOptItems[i];
    const PCSTR keyword = ItemKeyword(item);
    // The comparison needs a real string, so items without a keyword are passed over and stay
    // visible.
    if (keyword == nullptr) continue;
    for (const std::string_view hidden : kHiddenInstallableOptions)
      if (EqualsIgnoringCase(keyword, hidden)) item.Flags |= OPTIF_HIDE;
  }
}

}  // namespace panelkit
