#include "psdriver/document_sheet.h"

#include <compstui.h>
#include <winbase.h>
#include <winspool.h>
#include <winuser.h>

#include <memory>
#include <string>
#include <vector>

#include "psdriver/core_items.h"
#include "psdriver/core_ui.h"

namespace qvx::psdriver {

namespace {

enum class Sheet { Document, Device };

// One plug-in's part of the sheet: the parameter blocks it is given and its sheet function's
// record, which keeps its UserData between the calls.
struct PluginSlot {
  struct SheetSession* session;
  IPrintOemUI2* plugin;
  OEMCUIPPARAM common{};
  OEMUIPSPARAM params{};
  OPTITEM noItems{};  // the plug-in adds no items of its own; the array only has to exist
  PROPSHEETUI_INFO info{};
};

struct SheetSession {
  Sheet kind;
  HANDLE printer;
  std::u16string caption;
  DEVMODEW* devmode;       // the document sheet's full device mode
  CoreDevmode* selections;  // what the items write: the device mode's, or the printer defaults'
  bool noPermission;
  bool applied = false;
  DevmodeBuffer printerDefaults;  // the device sheet's device mode (level 8)
  std::unique_ptr<CoreUiObject> object;
  std::unique_ptr<CoreItems> items;
  std::vector<std::unique_ptr<PluginSlot>> plugins;
  std::vector<DLGPAGE> pages;
  COMPROPSHEETUI ui{};
  HANDLE heap = nullptr;
};

// The settings as they now stand, kept by the spooler: the user's preferences, or the printer's
// defaults for the device sheet.
void Store(SheetSession& session) {
  if (session.kind == Sheet::Document) {
    PRINTER_INFO_9W info{session.devmode};
    SetPrinterW(session.printer, 9, reinterpret_cast<LPBYTE>(&info), 0);
  } else {
    PRINTER_INFO_8W info{session.printerDefaults.get()};
    SetPrinterW(session.printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
  }
}

// The core driver's items changed, shown or applied: the plug-ins hear of it through the callback
// they registered in CommonUIProp; the strongest action any of them asks for is taken.
LONG CALLBACK ItemsCallback(PCPSUICBPARAM param) {
  auto* session = reinterpret_cast<SheetSession*>(param->UserData);
  if (param->Reason == CPSUICB_REASON_APPLYNOW && !session->noPermission) {
    if (session->kind == Sheet::Document)
      session->items->Apply(*session->devmode);
    else
      session->items->Apply(*session->selections);
    session->applied = true;
  }
  LONG action = CPSUICB_ACTION_NONE;
  for (const auto& slot : session->plugins) {
    if (slot->common.OEMCUIPCallback == nullptr) continue;
    CPSUICBPARAM forwarded = *param;
    forwarded.UserData = reinterpret_cast<ULONG_PTR>(slot->common.pOEMUserData);
    const LONG asked = slot->common.OEMCUIPCallback(&forwarded, &slot->common);
    if (asked > action) action = asked;
  }
  if (param->Reason == CPSUICB_REASON_APPLYNOW && session->applied) Store(*session);
  return action;
}

// A plug-in's sheet function, called by the common UI: the same reasons, with the plug-in's own
// parameter block.
LONG CALLBACK PluginSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* slot = reinterpret_cast<PluginSlot*>(info->lParamInit);
  slot->info.cbSize = sizeof(PROPSHEETUI_INFO);
  slot->info.Version = info->Version;
  slot->info.Reason = info->Reason;
  slot->info.hComPropSheet = info->hComPropSheet;
  slot->info.pfnComPropSheet = info->pfnComPropSheet;
  slot->info.lParamInit = reinterpret_cast<LPARAM>(&slot->params);
  const HRESULT done = slot->session->kind == Sheet::Document
                           ? slot->plugin->DocumentPropertySheets(&slot->info, lParam)
                           : slot->plugin->DevicePropertySheets(&slot->info, lParam);
  info->Result = SUCCEEDED(done) ? slot->info.Result : 0;
  return SUCCEEDED(done) ? 1 : -1;
}

LONG CALLBACK CoreSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  auto* session = reinterpret_cast<SheetSession*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      LONG added = 0;
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&session->ui),
                            reinterpret_cast<LPARAM>(&added));
      for (const auto& slot : session->plugins)
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                              reinterpret_cast<LPARAM>(&PluginSheetFunction), reinterpret_cast<LPARAM>(slot.get()));
      info->Result = added > 0 ? 1 : 0;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      if (lParam != 0) reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam)->pTitle = session->caption.data();
      info->Result = 1;
      return 1;
    default:
      info->Result = 1;
      return 1;
  }
}

void Prepare(SheetSession& session, DriverContext& context) {
  std::vector<PluginSection> sections;
  if (session.kind == Sheet::Document) sections = PluginSections(session.devmode);
  if (session.noPermission)
    for (WORD i = 0; i < session.items->count(); ++i) session.items->items()[i].Flags |= OPTIF_DISABLED;

  const DWORD flags = session.noPermission ? DM_NOPERMISSION : 0;
  for (size_t i = 0; i < context.sections.size(); ++i) {
    auto slot = std::make_unique<PluginSlot>();
    slot->session = &session;
    slot->plugin = context.sections[i].plugin->get();
    void* section = i < sections.size() ? sections[i].header : nullptr;

    OEMCUIPPARAM& common = slot->common;
    common.cbSize = sizeof(common);
    common.poemuiobj = session.object->get();
    common.hPrinter = session.printer;
    common.pPrinterName = session.caption.data();
    common.hModule = context.sections[i].plugin->module();
    common.hOEMHeap = session.heap;
    common.pPublicDM = session.kind == Sheet::Document ? session.devmode : nullptr;
    common.pOEMDM = section;
    common.dwFlags = flags;
    common.pDrvOptItems = session.items->items();
    common.cDrvOptItems = session.items->count();
    const DWORD mode = session.kind == Sheet::Document ? OEMCUIP_DOCPROP : OEMCUIP_PRNPROP;
    // First the count of the plug-in's own items, then the call that lets it see the core's.
    slot->plugin->CommonUIProp(mode, &common);
    common.pOEMOptItems = &slot->noItems;
    common.cOEMOptItems = 0;
    slot->plugin->CommonUIProp(mode, &common);

    OEMUIPSPARAM& params = slot->params;
    params.cbSize = sizeof(params);
    params.poemuiobj = common.poemuiobj;
    params.hPrinter = session.printer;
    params.pPrinterName = common.pPrinterName;
    params.hModule = common.hModule;
    params.hOEMHeap = session.heap;
    params.pPublicDM = common.pPublicDM;
    params.pOEMDM = section;
    params.dwFlags = flags;
    session.plugins.push_back(std::move(slot));
  }

  COMPROPSHEETUI& ui = session.ui;
  ui.cbSize = sizeof(ui);
  ui.pCallerName = session.caption.data();
  ui.UserData = reinterpret_cast<ULONG_PTR>(&session);
  ui.pfnCallBack = ItemsCallback;
  ui.pHelpFile = context.helpFile.empty() ? nullptr : context.helpFile.data();
  ui.pOptItem = session.items->items();
  ui.cOptItem = session.items->count();
  const auto addPage = [&](const char16_t* title) {
    DLGPAGE page{};
    page.cbSize = sizeof(page);
    page.pTabName = const_cast<LPWSTR>(title);
    session.pages.push_back(page);
  };
  if (session.kind == Sheet::Document)
    for (const char16_t* title : kDocumentPageTitles) addPage(title);
  else
    addPage(kDevicePageTitle);
  ui.pDlgPage = session.pages.data();
  ui.cDlgPage = static_cast<WORD>(session.pages.size());
}

LONG Show(HWND owner, SheetSession& session, DriverContext& context) {
  session.heap = HeapCreate(0, 0, 0);
  Prepare(session, context);
  DWORD reported = 0;
  const LONG outcome =
      CommonPropertySheetUIW(owner, CoreSheetFunction, reinterpret_cast<LPARAM>(&session), &reported);
  // The plug-ins' pages write their records after the core's items were applied and stored.
  if (session.applied) Store(session);
  session.plugins.clear();
  HeapDestroy(session.heap);
  if (outcome == ERR_CPSUI_GETLASTERROR) return -1;
  return outcome == CPSUI_OK ? IDOK : IDCANCEL;
}

std::u16string PortName(HANDLE printer) {
  const std::vector<BYTE> info = PrinterInfo2(printer);
  const WCHAR* port = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName;
  return port != nullptr ? port : u"";
}

}  // namespace

LONG ShowDocumentSheet(HWND owner, HANDLE printer, DriverContext& context, DevmodeBuffer& devmode, bool noPermission) {
  SheetSession session;
  session.kind = Sheet::Document;
  session.printer = printer;
  session.caption = context.printerName + u" Printing Preferences";
  session.devmode = devmode.get();
  session.selections = CorePart(devmode.get());
  session.noPermission = noPermission;
  if (session.selections == nullptr) return -1;
  session.object = std::make_unique<CoreUiObject>(context.model, session.selections);
  session.items = CoreItems::ForDocument(context.model, *devmode.get());
  return Show(owner, session, context);
}

LONG ShowDeviceSheet(HWND owner, HANDLE printer, DriverContext& context, bool noPermission) {
  SheetSession session;
  session.kind = Sheet::Device;
  session.printer = printer;
  session.caption = context.printerName + u" Properties";
  session.noPermission = noPermission;
  session.printerDefaults = BuildDefaults(printer, context);
  Merge(printer, context, StoredDevmode(printer, 8).get(), session.printerDefaults);
  session.devmode = session.printerDefaults.get();
  session.selections = CorePart(session.devmode);
  if (session.selections == nullptr) return -1;
  session.object = std::make_unique<CoreUiObject>(context.model, session.selections);
  session.items = CoreItems::ForDevice(context.model, *session.selections, PortName(printer));
  return Show(owner, session, context);
}

}  // namespace qvx::psdriver

using namespace qvx::psdriver;

// The device sheet. The printer's defaults can be changed only by a user who may administer it.
extern "C" BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  if (hPrinter == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::optional<DriverContext> context = OpenDriver(hPrinter);
  if (!context) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  return ShowDeviceSheet(hWnd, hPrinter, *context, false) >= 0;
}
