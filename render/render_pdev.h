// Jobscribe's per-device-context job state. Its byte layout is also the payload of the render-state
// escapes (0x10006 read, 0x1000B write), so every size and offset is pinned below.
#pragma once

#include <prcomoem.h>

#include <cstddef>
#include <type_traits>

namespace jobscribe {

inline constexpr DWORD RENDER_PDEV_SIZE = 2632;

// The layout keeps two 32-bit reference slots (coreFunctionsRef, coreRef). A 64-bit pointer does
// not fit there, so the record carries 0 in both and the native references live beside it in
// RenderDevice; the escape payload therefore always shows 0 at offsets 12 and 16.
struct RenderPdev {
  DWORD size;
  DWORD coreDriverVersion;
  DWORD coreFunctionCount;  // entries of RenderDevice::coreFunctions
  DWORD coreFunctionsRef;   // always 0
  DWORD coreRef;            // always 0
  DWORD coverPageMode;      // non-zero while the fax cover page prints
  DWORD eventPageCount;     // pages counted by the document events
  DWORD jobId;              // job of the first start of document
  SYSTEMTIME jobStartTime;  // local time
  WCHAR documentName[256];
  WCHAR userName[1024];
  WORD duplexModeRequest;  // bit 0: mode 1 pending, bit 1: mode 2 pending
  DWORD duplexBlankPhase;
  DWORD auxValue;     // cleared at the next show-page point
  DWORD pageCount;    // pages set up so far in the job stream
  DWORD eraseArmed;   // manual-duplex erase step armed
  DWORD erasePending; // erasepage due at the next page trailer
};

static_assert(std::is_standard_layout_v<RenderPdev> && std::is_trivially_copyable_v<RenderPdev>);
static_assert(sizeof(RenderPdev) == RENDER_PDEV_SIZE);
static_assert(offsetof(RenderPdev, size) == 0);
static_assert(offsetof(RenderPdev, coreDriverVersion) == 4);
static_assert(offsetof(RenderPdev, coreFunctionCount) == 8);
static_assert(offsetof(RenderPdev, coreFunctionsRef) == 12);
static_assert(offsetof(RenderPdev, coreRef) == 16);
static_assert(offsetof(RenderPdev, coverPageMode) == 20);
static_assert(offsetof(RenderPdev, eventPageCount) == 24);
static_assert(offsetof(RenderPdev, jobId) == 28);
static_assert(offsetof(RenderPdev, jobStartTime) == 32);
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(RenderPdev, documentName) == 48);
static_assert(offsetof(RenderPdev, userName) == 560);
static_assert(offsetof(RenderPdev, duplexModeRequest) == 2608);
static_assert(offsetof(RenderPdev, duplexBlankPhase) == 2612);
static_assert(offsetof(RenderPdev, auxValue) == 2616);
static_assert(offsetof(RenderPdev, pageCount) == 2620);
static_assert(offsetof(RenderPdev, eraseArmed) == 2624);
static_assert(offsetof(RenderPdev, erasePending) == 2628);

// What the device object's pdevOEM points at.
struct RenderDevice {
  RenderPdev pdev;
  const DRVFN* coreFunctions;  // the core driver's own entry points, to pass hooked calls on
  IPrintCorePS2* core;         // borrowed from the plug-in object, which holds the reference
};

// The job state of a device object, or nullptr when it has none.
inline RenderDevice* RenderDeviceOf(const DEVOBJ* pdevobj) {
  return pdevobj == nullptr ? nullptr : static_cast<RenderDevice*>(pdevobj->pdevOEM);
}

}  // namespace jobscribe
