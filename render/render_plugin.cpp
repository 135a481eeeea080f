/*
 * Connects the core driver to the plug-in's job state. PublishDriverInterface obtains the core
 * interface, EnableDriver hands over the two hooks, and EnablePDEV builds a RenderDevice that
 * borrows the interface, which therefore has to be published first. ResetPDEV carries a running
 * job over to a new record and DisablePDEV frees a record. Command and WritePrinter pass the work
 * on, together with state kept in this object.
 */
#include "render_plugin.h"

#include <winbase.h>

#include <cstring>
#include <iterator>
#include <new>

#include "core_functions.h"
#include "devmode_request.h"
#include "driver_hooks.h"
#include "injection_dispatcher.h"
#include "job_output.h"
#include "module_counts.h"
#include "plugin_devmode.h"
#include "render_pdev.h"

namespace jobscribe {

namespace {

constexpr DWORD HOOK_COUNT = 2;

}  // namespace

RenderPlugin::RenderPlugin() { ++module_counts::objects; }

RenderPlugin::~RenderPlugin() {
  ReleaseCore();
  --module_counts::objects;
}

// Clearing the pointer lets DisableDriver and the destructor both call this with a single release.
// RenderDevice records hold the same pointer uncounted, so they must not use it afterwards.
void RenderPlugin::ReleaseCore() {
  if (core_ == nullptr) return;
  core_->Release();
  core_ = nullptr;
}

HRESULT RenderPlugin::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) {
  if (pcbNeeded == nullptr ||
      (dwMode != OEMGI_GETSIGNATURE && dwMode != OEMGI_GETVERSION && dwMode != OEMGI_GETPUBLISHERINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return E_FAIL;
  }
  if (dwMode == OEMGI_GETPUBLISHERINFO) {
    *pcbNeeded = 8;
    return E_NOTIMPL;
  }
  // The needed size is stored before the buffer is checked, so a caller can ask with a null
  // buffer, get the failure and the size, and call again.
  const DWORD value = dwMode == OEMGI_GETSIGNATURE ? DEVMODE_SIGNATURE : DEVMODE_VERSION;
  *pcbNeeded = sizeof value;
  if (cbSize < sizeof value || pBuffer == nullptr) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  std::memcpy(pBuffer, &value, sizeof value);
  return S_OK;
}

HRESULT RenderPlugin::DevMode(DWORD dwMode, POEM_DMPARAM pOemDMParam) { return HandleDevModeRequest(dwMode, pOemDMParam); }

HRESULT RenderPlugin::EnableDriver(DWORD, DWORD, PDRVENABLEDATA pded) {
  if (pded == nullptr) return S_OK;
  // Stays zero until the table is filled, so a failed allocation below returns success with no
  // hooks announced.
  pded->c = 0;
  DRVFN* table = pded->pdrvfn;
  if (table == nullptr) {
    // A second call reuses the table the first one made.
    if (!hookTable_) hookTable_.reset(new (std::nothrow) DRVFN[HOOK_COUNT]);
    if (!hookTable_) return S_OK;
    table = hookTable_.get();
    pded->pdrvfn = table;
  }
  // A table supplied by the caller must have room for HOOK_COUNT entries.
  table[0] = {INDEX_DrvStartDoc, AsTableEntry(&StartDocHook)};
  table[1] = {INDEX_DrvEscape, AsTableEntry(&EscapeHook)};
  pded->c = HOOK_COUNT;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
  return S_OK;
}

HRESULT RenderPlugin::DisableDriver() {
  ReleaseCore();
  hookTable_.reset();
  return S_OK;
}

HRESULT RenderPlugin::EnablePDEV(PDEVOBJ pdevobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                 DRVENABLEDATA* pded, PDEVOEM* pDevOem) {
  if (pdevobj == nullptr || pDevOem == nullptr || pdevobj->pOEMDM == nullptr) return E_FAIL;
  // Value-initialised, so its padding is zero too: escape 0x10006 copies the record out whole.
  auto* device = new (std::nothrow) RenderDevice();
  if (device == nullptr) return E_FAIL;
  RenderPdev& pdev = device->pdev;
  pdev.size = RENDER_PDEV_SIZE;
  if (pded != nullptr) {
    pdev.coreDriverVersion = pded->iDriverVersion;
    pdev.coreFunctionCount = pded->c;
    device->coreFunctions = pded->pdrvfn;
  }
  // Borrowed without AddRef; null when no interface has been published yet.
  device->core = core_;
  // A first value only: StartDocHook stamps the time again while jobId is still 0.
  GetLocalTime(&pdev.jobStartTime);
  // Counted in characters, not bytes: 1024, terminator included.
  DWORD userLength = std::size(pdev.userName);
  if (!GetUserNameW(pdev.userName, &userLength)) pdev.userName[0] = 0;
  *pDevOem = device;
  return S_OK;
}

HRESULT RenderPlugin::DisablePDEV(PDEVOBJ pdevobj) {
  if (pdevobj != nullptr) {
    // Frees the record EnablePDEV allocated. Clearing the pointer makes a later RenderDeviceOf
    // return nullptr.
    delete RenderDeviceOf(pdevobj);
    pdevobj->pdevOEM = nullptr;
  }
  return S_OK;
}

// Copies job state only; the size, core driver version, function table and interface stay those of
// the new record. With jobId carried over, a further StartDocHook call keeps the job's identity
// and start time.
HRESULT RenderPlugin::ResetPDEV(PDEVOBJ pdevobjOld, PDEVOBJ pdevobjNew) {
  const RenderDevice* oldDevice = RenderDeviceOf(pdevobjOld);
  RenderDevice* newDevice = RenderDeviceOf(pdevobjNew);
  if (oldDevice == nullptr || newDevice == nullptr) return E_FAIL;
  const RenderPdev& from = oldDevice->pdev;
  RenderPdev& to = newDevice->pdev;
  std::memcpy(to.documentName, from.documentName, sizeof to.documentName);
  std::memcpy(to.userName, from.userName, sizeof to.userName);
  to.jobId = from.jobId;
  to.jobStartTime = from.jobStartTime;
  to.duplexModeRequest = from.duplexModeRequest;
  to.duplexBlankPhase = from.duplexBlankPhase;
  to.eraseArmed = from.eraseArmed;
  to.erasePending = from.erasePending;
  to.auxValue = from.auxValue;
  to.eventPageCount = from.eventPageCount;
  to.pageCount = from.pageCount;
  return S_OK;
}

HRESULT RenderPlugin::PublishDriverInterface(IUnknown* pIUnknown) {
  // The first interface is kept until ReleaseCore, which gives back the reference QueryInterface
  // took.
  if (core_ != nullptr) return S_OK;
  if (pIUnknown == nullptr) return E_FAIL;
  void* core = nullptr;
  if (pIUnknown->QueryInterface(IID_IPrintCorePS2, &core) != S_OK || core == nullptr) return E_FAIL;
  core_ = static_cast<IPrintCorePS2*>(core);
  return S_OK;
}

HRESULT RenderPlugin::Command(PDEVOBJ pdevobj, DWORD dwIndex, PVOID, DWORD, DWORD* pdwResult) {
  const HRESULT result = DispatchInjection(pdevobj, dwIndex, core_);
  DWORD outcome = 0;
  HRESULT answer = S_OK;
  // An injection point that is not implemented is no failure: the caller gets S_OK with
  // ERROR_NOT_SUPPORTED as the result. Any other answer but S_OK becomes E_FAIL.
  if (result == E_NOTIMPL) {
    outcome = ERROR_NOT_SUPPORTED;
  } else if (result != S_OK) {
    // Read straight after the dispatch, before another call can change the last error.
    outcome = GetLastError();
    answer = E_FAIL;
  }
  if (pdwResult != nullptr) *pdwResult = outcome;
  return answer;
}

HRESULT RenderPlugin::WritePrinter(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten) {
  // fileCreated_ belongs to the plug-in object, not to a device record, so ResetPDEV has nothing
  // to copy for it.
  return WriteJobOutput(pdevobj, pBuf, cbBuffer, pcbWritten, fileCreated_);
}

HRESULT RenderPlugin::GetPDEVAdjustment(PDEVOBJ, DWORD, PVOID, DWORD, BOOL*) { return E_NOTIMPL; }

}  // namespace jobscribe
