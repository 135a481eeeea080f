/*
 * Implements the general part of the plug-in object: its lifetime, its identity, the link to the
 * core driver and the hand-over of events. Most methods are thin, either passing their arguments
 * to a function elsewhere in the module or answering E_NOTIMPL for a service the plug-in does not
 * offer. PublishDriverInterface stores the core driver's helper in coreUi_, which the sheet and
 * option item methods copy into their contexts, so it has to run before them. The constructor and
 * destructor report to the module's state in matching calls.
 */
#include "ui_plugin.h"

#include <winbase.h>

#include <cstring>

#include "devmode_request.h"
#include "document_events.h"
#include "module_state.h"
#include "printer_events.h"
#include "watermark_store.h"

namespace panelkit {

UiPlugin::UiPlugin() { ObjectCreated(); }

UiPlugin::~UiPlugin() {
  // Gives back the reference that QueryInterface added in PublishDriverInterface; it is null if
  // that call never came or failed.
  if (coreUi_ != nullptr) coreUi_->Release();
  ObjectDestroyed();
}

// Answers the signature and version queries with one DWORD each. Callers may first pass no buffer
// to learn the size: that fails with ERROR_INSUFFICIENT_BUFFER but leaves 4 in *pcbNeeded.
HRESULT STDMETHODCALLTYPE UiPlugin::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) {
  if (pcbNeeded == nullptr ||
      (dwMode != OEMGI_GETSIGNATURE && dwMode != OEMGI_GETVERSION && dwMode != OEMGI_GETPUBLISHERINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbSize < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  // A known mode without an answer: given a large enough buffer, it reports 0 bytes needed and
  // ERROR_NOT_SUPPORTED.
  if (dwMode == OEMGI_GETPUBLISHERINFO) {
    *pcbNeeded = 0;
    SetLastError(ERROR_NOT_SUPPORTED);
    return E_FAIL;
  }
  const DWORD value = dwMode == OEMGI_GETSIGNATURE ? DEVMODE_SIGNATURE : DEVMODE_VERSION;
  // Copied bytewise, so the caller's buffer needs no particular alignment.
  std::memcpy(pBuffer, &value, sizeof(value));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE UiPlugin::DevMode(DWORD dwMode, POEM_DMPARAM pOemDMParam) {
  // Done on each call that names a printer, before the request itself is handled, and its outcome
  // does not affect the returned result.
  if (pOemDMParam != nullptr && pOemDMParam->hPrinter != nullptr) CopyDefaultUserSettings(pOemDMParam->hPrinter);
  return HandleDevModeRequest(dwMode, pOemDMParam);
}

HRESULT STDMETHODCALLTYPE UiPlugin::PublishDriverInterface(IUnknown* pIUnknown) {
  // The first helper is kept for the object's life. Querying again would add a reference that the
  // single Release in the destructor could not balance.
  if (coreUi_ != nullptr) return S_OK;
  void* helper = nullptr;
  if (pIUnknown == nullptr || FAILED(pIUnknown->QueryInterface(IID_IPrintCoreUI2, &helper)) || helper == nullptr) {
    coreUi_ = nullptr;
    return E_FAIL;
  }
  coreUi_ = static_cast<IPrintCoreUI2*>(helper);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE UiPlugin::DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG, PVOID pvIn, ULONG,
                                                  PVOID pvOut, PINT piResult) {
  return HandleDocumentEvent(hPrinter, hdc, iEsc, pvIn, pvOut, piResult);
}

// E_NOTIMPL here and below tells the core driver that the plug-in leaves the matter to it.
HRESULT STDMETHODCALLTYPE UiPlugin::DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE UiPlugin::DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD, PVOID, PDEVMODEW, PVOID, DWORD,
                                                       DWORD*) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE UiPlugin::UpgradePrinter(DWORD, PBYTE) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE UiPlugin::QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, VOID*, ULONG*,
                                                      FLONG*) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE UiPlugin::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE UiPlugin::UpdateExternalFonts(HANDLE, HANDLE, PWSTR) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE UiPlugin::QueryJobAttributes(HANDLE, PDEVMODEW, DWORD, LPBYTE) { return E_NOTIMPL; }
// The core driver keeps its standard pages.
HRESULT STDMETHODCALLTYPE UiPlugin::HideStandardUI(DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE UiPlugin::PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD, LPARAM) {
  return HandlePrinterEvent(pPrinterName, iDriverEvent);
}

HRESULT STDMETHODCALLTYPE UiPlugin::DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM) {
  // The handler returns nothing, so the driver event is reported as S_OK whatever came of it.
  HandleDriverEvent(dwDriverEvent, dwLevel, pDriverInfo);
  return S_OK;
}

}  // namespace panelkit
