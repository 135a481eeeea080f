// DocumentPropertySheets and DevicePropertySheets: Panelkit's pages joining the core driver's
// sheets, with one SheetContext per sheet.
#include <winbase.h>
#include <winspool.h>

#include <cstring>

#include "about_page.h"
#include "feature_queries.h"
#include "help_file.h"
#include "manual_color_page.h"
#include "output_options_page.h"
#include "panelkit_ids.h"
#include "profiles_page.h"
#include "sheet_context.h"
#include "sheet_pages.h"
#include "ui_plugin.h"
#include "watermark_page.h"
#include "work_devmode.h"

namespace panelkit {

namespace {

// Handed out as the title of both the document and the device sheets.
constexpr WCHAR kPageGroupTitle[] = u"Quorvex Printer Options";

// A document page, its condition, and its procedure once the page is built (none until then).
struct DocumentPage {
  // Dialog template that AddPage passes on together with the procedure.
  WORD templateId;
  // Asked at each INIT with the core driver's helper, so the same table serves printers with
  // different features.
  bool (*present)(IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj);
  DLGPROC procedure;
};

// For pages that depend on no printer feature; it has the signature the table needs.
bool Always(IPrintCoreUI2*, POEMUIOBJ) { return true; }
// The first feature must have a true value, while for the second it is enough that the description
// defines it. Either one brings in the page.
bool HasOutputOptions(IPrintCoreUI2* coreUi, POEMUIOBJ object) {
  return FeatureIsTrue("FaxCard", coreUi, object) || FeatureIsDefined("HasPrintandHold", coreUi, object);
}
bool HasManualColor(IPrintCoreUI2* coreUi, POEMUIOBJ object) {
  return FeatureIsDefined("HasManualColorCorrection", coreUi, object);
}

// In sheet order; the About page comes last and its add decides the result.
constexpr DocumentPage kDocumentPages[] = {
    {IDD_OUTPUT_OPTIONS, HasOutputOptions, OutputOptionsPageProc},
    {IDD_WATERMARK, Always, WatermarkPageProc},
    {IDD_MANUAL_COLOR, HasManualColor, ManualColorPageProc},
    {IDD_PROFILES, Always, ProfilesPageProc},
};

// Runs before anything else in both sheet methods, because the other fields can only be read once
// the structure's version is known.
bool VersionOk(PPROPSHEETUI_INFO info) {
  if (info != nullptr && info->Version == PROPSHEETUI_INFO_VERSION) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// For these sheets the core driver passes its OEMUIPSPARAM through lParamInit; both callers check
// it for null.
POEMUIPSPARAM SheetParams(const PROPSHEETUI_INFO* info) { return reinterpret_cast<POEMUIPSPARAM>(info->lParamInit); }

// Returns the callback's answer unchanged. The document sheet ignores it for the pages in the
// table and reports only that of the About page.
LONG_PTR AddPage(PPROPSHEETUI_INFO info, WORD templateId, DLGPROC procedure, SheetContext* context) {
  PROPSHEETPAGEW page = PageDescription(templateId, procedure, context);
  return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
}

// The help file's path on the sheet's heap, or none.
WCHAR* HelpFileOf(HANDLE printer, HANDLE heap) {
  // The first call passes no buffer and only asks for the size, which goes to HeapAlloc as it is
  // and so counts bytes. A size of 0 means there is no help file.
  DWORD needed = 0;
  if (!FindHelpFile(printer, nullptr, 0, &needed) || needed == 0) return nullptr;
  auto* path = static_cast<WCHAR*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, needed));
  // If the second call fails, the block is given back at once, so the caller gets either a filled
  // path or null.
  if (path != nullptr && !FindHelpFile(printer, path, needed, &needed)) {
    HeapFree(heap, 0, path);
    return nullptr;
  }
  return path;
}

// Zero-filled, so fields that a sheet does not set read as null or 0; FreeContext depends on this
// for helpFile. Null when there is no heap or no memory, and the sheets then go on with a null
// context.
SheetContext* AllocateContext(HANDLE heap) {
  return heap != nullptr ? static_cast<SheetContext*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetContext))) : nullptr;
}

// The heap is found through sheetParams, so that structure must still be valid when the sheet is
// destroyed. The handle is read out first because the last HeapFree releases the context that
// leads to it.
void FreeContext(SheetContext* context) {
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->hOEMHeap == nullptr) return;
  const HANDLE heap = context->sheetParams->hOEMHeap;
  if (context->helpFile != nullptr) HeapFree(heap, 0, context->helpFile);
  HeapFree(heap, 0, context);
}

// What both sheets answer alike; false for INIT and DESTROY.
bool CommonReason(PPROPSHEETUI_INFO info, LPARAM lParam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      // The cast only fits the field's type; the title is a constant and must not be written
      // through this pointer.
      if (lParam != 0) reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam)->pTitle = const_cast<LPWSTR>(kPageGroupTitle);
      info->Result = 1;
      return true;
    case PROPSHEETUI_REASON_SET_RESULT:
      // Passes the result reported for a page on as the result of the whole group.
      if (lParam != 0) info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
      return true;
    case PROPSHEETUI_REASON_GET_ICON:
      info->Result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

// INIT prepares the context and adds the pages; DESTROY releases the context and reports whether
// settings were applied. The context travels between the two calls in UserData.
HRESULT STDMETHODCALLTYPE UiPlugin::DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  if (!VersionOk(pPSUIInfo)) return E_FAIL;
  if (CommonReason(pPSUIInfo, lParam)) return S_OK;
  if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) {
    const POEMUIPSPARAM params = SheetParams(pPSUIInfo);
    if (params == nullptr) {
      pPSUIInfo->Result = 1;
      return S_OK;
    }
    // CommonUIPropDocument may already have created the context for this sheet. It is reused, so
    // the option item callback and the pages work on the same one; only the missing fields are
    // filled in below.
    if (sheetContext_ == nullptr) sheetContext_ = AllocateContext(params->hOEMHeap);
    SheetContext* context = sheetContext_;
    if (context != nullptr) {
      context->sheetParams = params;
      context->coreUi = coreUi_;
      context->owner = this;
      context->noPermission = (params->dwFlags & DM_NOPERMISSION) != 0 ? 1 : 0;
      const auto* job = static_cast<const PluginDevmode*>(params->pOEMDM);
      // Without a private record the order stays as it was: 0 in a new context.
      if (job != nullptr) context->watermarkOrder = job->watermarkOrder;
      if (params->hOEMHeap != nullptr) context->helpFile = HelpFileOf(params->hPrinter, params->hOEMHeap);
      CopyToWorkDevmode(context, job);
    }
    // May be null after a failed allocation; the DESTROY branch checks for that.
    pPSUIInfo->UserData = reinterpret_cast<ULONG_PTR>(context);
    // A page is added only if it has a procedure and its condition holds, so a printer without the
    // optional features gets the watermark and profiles pages, then About.
    for (const DocumentPage& page : kDocumentPages)
      if (page.procedure != nullptr && page.present(coreUi_, params->poemuiobj))
        AddPage(pPSUIInfo, page.templateId, page.procedure, context);
    pPSUIInfo->Result = static_cast<ULONG_PTR>(AddPage(pPSUIInfo, IDD_ABOUT_DOCUMENT, AboutPageProc, context));
  } else if (pPSUIInfo->Reason == PROPSHEETUI_REASON_DESTROY) {
    auto* context = reinterpret_cast<SheetContext*>(pPSUIInfo->UserData);
    // The member is cleared before the memory goes, or the next sheet would take up a freed
    // context instead of allocating a new one.
    if (context == sheetContext_) sheetContext_ = nullptr;
    // Read before FreeContext, since the flag lies inside the block being freed.
    const bool applied = context != nullptr && context->applied != 0;
    FreeContext(context);
    // Only applied settings are reported as CPSUI_OK through the sheet callback, whose answer
    // becomes the result; a sheet closed without applying just yields 1.
    pPSUIInfo->Result =
        applied ? static_cast<ULONG_PTR>(pPSUIInfo->pfnComPropSheet(pPSUIInfo->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK))
                : 1;
  }
  return S_OK;
}

// Works like the document sheet but with a single About page and a context of its own. That
// context is never stored in sheetContext_, so a document sheet's state is left alone.
HRESULT STDMETHODCALLTYPE UiPlugin::DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  if (!VersionOk(pPSUIInfo)) return E_FAIL;
  if (CommonReason(pPSUIInfo, lParam)) return S_OK;
  if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) {
    const POEMUIPSPARAM params = SheetParams(pPSUIInfo);
    if (params == nullptr) {
      pPSUIInfo->Result = 1;
      return S_OK;
    }
    SheetContext* context = AllocateContext(params->hOEMHeap);
    if (context != nullptr) {
      context->sheetParams = params;
      context->coreUi = coreUi_;
      context->owner = this;
      // No check of the heap is needed here, because AllocateContext gives no context without one.
      context->helpFile = HelpFileOf(params->hPrinter, params->hOEMHeap);
    }
    pPSUIInfo->UserData = reinterpret_cast<ULONG_PTR>(context);
    pPSUIInfo->Result = static_cast<ULONG_PTR>(AddPage(pPSUIInfo, IDD_ABOUT_DEVICE, AboutPageProc, context));
  } else if (pPSUIInfo->Reason == PROPSHEETUI_REASON_DESTROY) {
    FreeContext(reinterpret_cast<SheetContext*>(pPSUIInfo->UserData));
    // Cleared so that the freed context cannot be reached through the sheet again.
    pPSUIInfo->UserData = 0;
    pPSUIInfo->Result = 1;
  }
  return S_OK;
}

}  // namespace panelkit
