#include <winbase.h>

#include "core_functions.h"
#include "driver_hooks.h"

namespace jobscribe {

BOOL APIENTRY StartDocHook(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  const auto* pdevobj = pso == nullptr ? nullptr : reinterpret_cast<const DEVOBJ*>(pso->dhpdev);
  RenderDevice* device = RenderDeviceOf(pdevobj);
  if (device == nullptr || pdevobj->pOEMDM == nullptr || device->pdev.coreFunctionCount == 0) return FALSE;
  RenderPdev& pdev = device->pdev;

  // Stored before the core driver begins the job, so its job header carries the name.
  if (pwszDocName != nullptr) {
    constexpr size_t capacity = sizeof pdev.documentName / sizeof pdev.documentName[0];
    size_t length = 0;
    while (length < capacity - 1 && pwszDocName[length] != 0) {
      pdev.documentName[length] = pwszDocName[length];
      ++length;
    }
    pdev.documentName[length] = 0;
  }
  // The first start of document on this record fixes the job's identity.
  if (pdev.jobId == 0) {
    pdev.jobId = dwJobId;
    GetLocalTime(&pdev.jobStartTime);
  }

  auto* coreStartDoc = FindCoreFunction<BOOL APIENTRY(SURFOBJ*, LPWSTR, DWORD)>(*device, INDEX_DrvStartDoc);
  return coreStartDoc == nullptr ? TRUE : coreStartDoc(pso, pwszDocName, dwJobId);
}

}  // namespace jobscribe
