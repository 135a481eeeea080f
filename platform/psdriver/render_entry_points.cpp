/*
 * Exposes the core driver as a table of C entry points and merges a plug-in's hooks into it. Each
 * entry finds its PsDevice from the surface and forwards the call, reporting failure when there is
 * none.
 */
#include "psdriver/render_entry_points.h"

#include <algorithm>

#include "psdriver/pdev.h"

namespace qvx::psdriver {
namespace {

// DRVFN holds one generic pointer type for all signatures, so whoever calls through the table must
// cast back to the signature that belongs to the index.
template <typename Function>
PFN Entry(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

BOOL APIENTRY CoreDrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  PsDevice* device = PsDevice::FromSurface(pso);
  return device != nullptr && device->CoreStartDoc(pwszDocName, dwJobId);
}

BOOL APIENTRY CoreDrvStartPage(SURFOBJ* pso) {
  PsDevice* device = PsDevice::FromSurface(pso);
  return device != nullptr && device->CoreStartPage();
}

BOOL APIENTRY CoreDrvSendPage(SURFOBJ* pso) {
  PsDevice* device = PsDevice::FromSurface(pso);
  return device != nullptr && device->CoreSendPage();
}

BOOL APIENTRY CoreDrvEndDoc(SURFOBJ* pso, FLONG fl) {
  PsDevice* device = PsDevice::FromSurface(pso);
  return device != nullptr && device->CoreEndDoc(fl);
}

ULONG APIENTRY CoreDrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PsDevice* device = PsDevice::FromSurface(pso);
  return device == nullptr ? 0 : device->CoreEscape(iEsc, cjIn, pvIn, cjOut, pvOut);
}

}  // namespace

std::vector<DRVFN> CoreFunctionTable() {
  return {
      {INDEX_DrvStartDoc, Entry(&CoreDrvStartDoc)}, {INDEX_DrvStartPage, Entry(&CoreDrvStartPage)},
      {INDEX_DrvSendPage, Entry(&CoreDrvSendPage)}, {INDEX_DrvEndDoc, Entry(&CoreDrvEndDoc)},
      {INDEX_DrvEscape, Entry(&CoreDrvEscape)},
  };
}

// Works on a copy, so `core` keeps the original entries for hooks to call on to. A hook whose
// index the core table lacks is dropped, and of two hooks for one index the later wins.
std::vector<DRVFN> HookedTable(const std::vector<DRVFN>& core, const DRVENABLEDATA& plugin) {
  std::vector<DRVFN> table = core;
  for (ULONG i = 0; plugin.pdrvfn != nullptr && i < plugin.c; ++i) {
    const DRVFN& hook = plugin.pdrvfn[i];
    if (hook.pfn == nullptr) continue;
    auto entry = std::find_if(table.begin(), table.end(), [&](const DRVFN& e) { return e.iFunc == hook.iFunc; });
    if (entry != table.end()) entry->pfn = hook.pfn;
  }
  return table;
}

}  // namespace qvx::psdriver
