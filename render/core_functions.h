// Handing hooked entry points to the core driver and passing calls on to its own entry points.
#pragma once

#include <winddi.h>

#include "render_pdev.h"

namespace jobscribe {

// An entry point as the driver's function table stores it. The detour through void(*)() is the
// generic function pointer type, which converts to and from any other without a warning.
template <typename Function>
PFN AsTableEntry(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The core driver's own entry point for a function index: the first of its coreFunctionCount
// entries with that index and an entry point, or nullptr.
template <typename Function>
Function* FindCoreFunction(const RenderDevice& device, ULONG index) {
  if (device.coreFunctions == nullptr) return nullptr;
  for (DWORD i = 0; i < device.pdev.coreFunctionCount; ++i) {
    const DRVFN& entry = device.coreFunctions[i];
    if (entry.iFunc == index && entry.pfn != nullptr)
      return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(entry.pfn));
  }
  return nullptr;
}

}  // namespace jobscribe
