/*
 * Answers the driver escapes that carry job state between a caller and the plug-in, and forwards
 * the rest to the core driver. EscapeHook checks the device and its two device modes, bundles them
 * as an EscapeTarget and the raw arguments as an EscapeCall, and AnswerEscape picks the reply by
 * code. Handlers read and change the device's RenderPdev and the live device modes directly, so a
 * value set here is what the page and job injections read next. The returned number is a count, a
 * size, a flag or the core driver's own result, depending on the code.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core_functions.h"
#include "devmode_validation.h"
#include "driver_hooks.h"
#include "private_escape.h"
#include "plugin_devmode.h"
#include "printer_queries.h"

namespace jobscribe {

namespace {

struct EscapeCall {
  SURFOBJ* pso;
  ULONG iEsc;
  ULONG cjIn;
  PVOID pvIn;
  ULONG cjOut;
  PVOID pvOut;
};

// The job's state as the escapes see it.
struct EscapeTarget {
  PDEVOBJ pdevobj;
  RenderDevice& device;
  PluginDevmode& devmode;
  DEVMODEW& publicDm;
};

ULONG PassOn(const EscapeTarget& target, const EscapeCall& call) {
  auto* coreEscape = FindCoreFunction<ULONG APIENTRY(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)>(
      target.device, INDEX_DrvEscape);
  if (coreEscape == nullptr) return 0;
  return coreEscape(call.pso, call.iEsc, call.cjIn, call.pvIn, call.cjOut, call.pvOut);
}

// The size of the private record. The section the core driver hands over holds DEVMODE_SIZE
// bytes, so a larger size than that is never believed.
ULONG PrivateSize(const PluginDevmode& devmode) { return std::min<ULONG>(devmode.dwSize, DEVMODE_SIZE); }

// An output buffer may be larger than the size, while MatchesIn wants the exact length, so input
// of another length changes nothing. The tests for 0 keep a size of 0 from passing with an empty
// buffer.
bool FitsOut(const EscapeCall& call, ULONG size) { return call.cjOut != 0 && call.cjOut >= size && call.pvOut != nullptr; }
bool MatchesIn(const EscapeCall& call, ULONG size) { return call.cjIn != 0 && call.cjIn == size && call.pvIn != nullptr; }

// The first 32-bit value of an input of at least four bytes.
bool ReadInputValue(const EscapeCall& call, DWORD& value) {
  if (call.pvIn == nullptr || call.cjIn < sizeof value) return false;
  // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
  std::memcpy(&value, call.pvIn, sizeof value);
  return true;
}

bool IsPostScriptEscape(ULONG code) {
  return code == POSTSCRIPT_DATA || code == POSTSCRIPT_PASSTHROUGH || code == POSTSCRIPT_IDENTIFY ||
         code == POSTSCRIPT_INJECTION;
}

// The private escapes that QUERYESCSUPPORT announces (not every one that is answered).
bool IsAnnouncedEscape(ULONG code) {
  return (code >= ESCAPE_GET_PUBLIC_DEVMODE && code <= ESCAPE_GET_RENDER_STATE) ||
         (code >= ESCAPE_SHOW_MANUAL_DUPLEX_PROMPT && code <= ESCAPE_REQUEST_DUPLEX_MODE_2) ||
         (code >= ESCAPE_MANUAL_DUPLEX_AVAILABLE && code <= ESCAPE_SET_AUX_VALUE);
}

// The input is the code asked about, exactly four bytes long. The block is tested before the core
// driver is asked, so while it is on POSTSCRIPT_DATA is reported as 0, in step with the 0 that
// AnswerEscape gives for the escape itself.
ULONG QueryEscapeSupport(const EscapeTarget& target, const EscapeCall& call) {
  DWORD code = 0;
  if (call.cjIn != sizeof code || !ReadInputValue(call, code)) return 0;
  if (IsPostScriptEscape(code) && target.devmode.blockPostScriptEscapes != 0) return 0;
  if (IsAnnouncedEscape(code)) return 1;
  return PassOn(target, call);
}

// The size comes back whether or not the record was taken, so it tells a caller what length to
// send but not that the copy happened.
ULONG SetPrivateDevmode(const EscapeTarget& target, const EscapeCall& call) {
  PluginDevmode& devmode = target.devmode;
  const ULONG size = PrivateSize(devmode);
  if (MatchesIn(call, size)) {
    // The record's shape is the core driver's, not the caller's: a different size in the input
    // would make later copies run past the section.
    const DWORD keptSize = devmode.dwSize;
    std::memcpy(&devmode, call.pvIn, size);
    devmode.dwSize = keptSize;
    // This has to follow the copy, because the caller's bytes may lack terminators.
    TerminateDevmodeTexts(devmode);
  }
  return size;
}

ULONG SetPublicDevmode(const EscapeTarget& target, const EscapeCall& call) {
  DEVMODEW& publicDm = target.publicDm;
  const ULONG size = publicDm.dmSize;
  if (MatchesIn(call, size)) {
    // As for the private record, the caller may change the settings but not where the public part
    // ends and the private parts begin.
    const WORD keptSize = publicDm.dmSize;
    const WORD keptExtra = publicDm.dmDriverExtra;
    std::memcpy(&publicDm, call.pvIn, size);
    publicDm.dmSize = keptSize;
    publicDm.dmDriverExtra = keptExtra;
  }
  return size;
}

ULONG SetRenderState(const EscapeTarget& target, const EscapeCall& call) {
  RenderPdev& pdev = target.device.pdev;
  if (MatchesIn(call, RENDER_PDEV_SIZE)) {
    // Size, core values and the two references are the plug-in's own.
    constexpr size_t first = offsetof(RenderPdev, coverPageMode);
    // Input and record share one layout, so the same offset applies on both sides and the bytes
    // ahead of coverPageMode are skipped, not shifted.
    std::memcpy(reinterpret_cast<BYTE*>(&pdev) + first, static_cast<const BYTE*>(call.pvIn) + first,
                RENDER_PDEV_SIZE - first);
    pdev.documentName[std::size(pdev.documentName) - 1] = 0;
    pdev.userName[std::size(pdev.userName) - 1] = 0;
  }
  return RENDER_PDEV_SIZE;
}

ULONG SheetCountEscape(const EscapeTarget& target) {
  const DWORD count = target.device.pdev.eventPageCount;
  // Without the core interface the layout cannot be queried, so the page count stands in for the
  // sheet count; the same goes for 0 or 1 page per sheet.
  if (target.device.core == nullptr) return count;
  const DWORD pagesPerSheet = QueryPagesPerSheet(target.pdevobj, target.device.core, BookletMatch::ExactCase);
  if (pagesPerSheet <= 1) return count;
  return SheetCount(count, pagesPerSheet);
}

ULONG AnswerEscape(const EscapeTarget& target, const EscapeCall& call) {
  RenderPdev& pdev = target.device.pdev;
  DWORD value = 0;
  switch (call.iEsc) {
    case ESCAPE_GET_PUBLIC_DEVMODE: {
      const ULONG size = target.publicDm.dmSize;
      if (FitsOut(call, size)) std::memcpy(call.pvOut, &target.publicDm, size);
      return size;
    }
    case ESCAPE_GET_PRIVATE_DEVMODE: {
      const ULONG size = PrivateSize(target.devmode);
      if (FitsOut(call, size)) std::memcpy(call.pvOut, &target.devmode, size);
      return size;
    }
    case ESCAPE_COUNT_PAGE:
      // The increment comes first, so the first call after a restart returns 1.
      return ++pdev.eventPageCount;
    case ESCAPE_RESTART_PAGE_COUNT:
      pdev.eventPageCount = 0;
      return 0;
    case ESCAPE_PAGE_COUNT:
      return pdev.eventPageCount;
    case ESCAPE_GET_RENDER_STATE:
      if (FitsOut(call, RENDER_PDEV_SIZE)) std::memcpy(call.pvOut, &pdev, RENDER_PDEV_SIZE);
      return RENDER_PDEV_SIZE;
    case ESCAPE_SET_COVER_PAGE_MODE:
      // Input under four bytes stores nothing and is not passed on; the reply is the length
      // needed, 4. A good value is stored first and then passed on, so the core driver sees the
      // escape too.
      if (!ReadInputValue(call, value)) return sizeof value;
      pdev.coverPageMode = value;
      return PassOn(target, call);
    case ESCAPE_SHEET_COUNT:
      return SheetCountEscape(target);
    case ESCAPE_SET_PRIVATE_DEVMODE:
      return SetPrivateDevmode(target, call);
    case ESCAPE_SET_RENDER_STATE:
      return SetRenderState(target, call);
    case ESCAPE_SET_PUBLIC_DEVMODE:
      return SetPublicDevmode(target, call);
    case ESCAPE_JOB_ID:
      return pdev.jobId;
    case ESCAPE_JOB_START_TIME:
      if (FitsOut(call, sizeof pdev.jobStartTime)) std::memcpy(call.pvOut, &pdev.jobStartTime, sizeof pdev.jobStartTime);
      return sizeof pdev.jobStartTime;
    case ESCAPE_REQUEST_DUPLEX_MODE_1:
      // Replaces the whole request, so a pending mode 2 is dropped.
      pdev.duplexModeRequest = 1;
      return 1;
    case ESCAPE_REQUEST_DUPLEX_MODE_2:
      // Adds to the request: mode 1 then mode 2 leaves 3, which EmitPendingDuplexMode does not
      // write, while mode 2 then mode 1 leaves 1.
      pdev.duplexModeRequest |= 2;
      return 1;
    case ESCAPE_MANUAL_DUPLEX_AVAILABLE:
      return QueryFeaturePresent(target.pdevobj, target.device.core, "HasManualDuplex") ? 1 : 0;
    case ESCAPE_BEGIN_BLANK_PHASE:
      pdev.duplexBlankPhase = 1;
      return 1;
    case ESCAPE_IN_BLANK_PHASE:
      return pdev.duplexBlankPhase;
    case ESCAPE_END_BLANK_PHASE:
      pdev.duplexBlankPhase = 0;
      return 1;
    case ESCAPE_SET_AUX_VALUE:
      if (!ReadInputValue(call, value)) return sizeof value;
      pdev.auxValue = value;
      return PassOn(target, call);
    case QUERYESCSUPPORT:
      return QueryEscapeSupport(target, call);
    case POSTSCRIPT_DATA:
    case POSTSCRIPT_PASSTHROUGH:
    case POSTSCRIPT_IDENTIFY:
    case POSTSCRIPT_INJECTION:
      if (target.devmode.blockPostScriptEscapes != 0) return 0;
      return PassOn(target, call);
    default:
      return PassOn(target, call);
  }
}

}  // namespace

ULONG APIENTRY EscapeHook(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  const auto pdevobj = pso == nullptr ? nullptr : reinterpret_cast<PDEVOBJ>(pso->dhpdev);
  RenderDevice* device = RenderDeviceOf(pdevobj);
  // pdevobj is read only once a device has been found. A core function count of 0 turns away the
  // private escapes as well, not just those that would be passed on.
  if (device == nullptr || pdevobj->pOEMDM == nullptr || pdevobj->pPublicDM == nullptr ||
      device->pdev.coreFunctionCount == 0)
    return 0;
  const EscapeTarget target{pdevobj, *device, *static_cast<PluginDevmode*>(pdevobj->pOEMDM), *pdevobj->pPublicDM};
  return AnswerEscape(target, {pso, iEsc, cjIn, pvIn, cjOut, pvOut});
}

}  // namespace jobscribe
