// DocumentPropertiesW: the full device mode of a printer (public part, the core driver's
// selections, one section per plug-in), its size, and the merge of a caller's device mode into the
// user's printing preferences.
#include <winbase.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

#include "psdriver/core_ui.h"
#include "psdriver/devmode_build.h"
#include "psdriver/devmode_layout.h"
#include "psdriver/document_sheet.h"
#include "psdriver/driver_context.h"
#include "psdriver/plugin_host.h"
#include "psdriver/ppd_model.h"
#include "psdriver/query_replies.h"

namespace qvx::psdriver {

namespace {

constexpr LONG kDocumentPropertiesFailed = -1;
constexpr LONG kDocumentPropertiesOk = 1;  // IDOK

// The buffer pointers and cbBufSize stay zero; each caller fills in what its DevMode request uses.
OEM_DMPARAM DevmodeParam(HANDLE printer, HMODULE module) {
  OEM_DMPARAM param{};
  param.cbSize = sizeof(param);
  param.hPrinter = printer;
  param.hModule = module;
  return param;
}

}  // namespace

// Loads the description and the UI plug-ins and computes the layout that BuildDefaults fills.
// Without driver files or a description there is no context, whereas a plug-in that cannot be used
// is only left out.
std::optional<DriverContext> OpenDriver(HANDLE printer) {
  const std::optional<DriverFiles> files = QueryDriverFiles(printer);
  if (!files) return std::nullopt;
  DriverContext context;
  context.printerName = files->printerName;
  context.model = PpdModel::Open(files->dataFile);
  context.helpFile = files->helpFile;
  if (!context.model) return std::nullopt;
  size_t end = sizeof(DEVMODEW) + sizeof(CoreDevmode);
  for (const PluginEntry& entry : files->plugins) {
    if (entry.configFile.empty()) continue;
    std::unique_ptr<UiPlugin> plugin = LoadUiPlugin(entry.configFile, CoreUiHelper());
    if (!plugin) continue;
    OEM_DMPARAM param = DevmodeParam(printer, plugin->module());
    // The size request makes the plug-in report its section size in cbBufSize. One that fails, or
    // reports less than a section header, gets no section and is released at the end of this pass.
    if (FAILED(plugin->get()->DevMode(OEMDM_SIZE, &param)) || param.cbBufSize < sizeof(OEM_DMEXTRAHEADER)) continue;
    // Sections start on multiples of 8. If the core ends at 5484, a 100-byte section occupies 5488
    // to 5588 and the next one starts at 5592.
    end = AlignSection(end) + param.cbBufSize;
    context.sections.push_back(SectionOwner{std::move(plugin), param.cbBufSize});
  }
  context.totalSize = end;
  return context;
}

// Fills a zeroed buffer in dependency order: the core selections first, then the public part that
// mirrors them, then the plug-in sections, whose owners are handed the finished public part.
DevmodeBuffer BuildDefaults(HANDLE printer, const DriverContext& context) {
  DevmodeBuffer buffer(context.totalSize);
  DEVMODEW* devmode = buffer.get();
  auto* core = reinterpret_cast<CoreDevmode*>(reinterpret_cast<std::byte*>(devmode) + sizeof(DEVMODEW));
  FillCoreDefaults(*core, *context.model);
  // The private size covers the core record, the alignment gaps and the plug-in sections together.
  FillPublicDefaults(*devmode, context.printerName, static_cast<WORD>(context.totalSize - sizeof(DEVMODEW)),
                     *context.model, *core);
  size_t offset = sizeof(DEVMODEW) + sizeof(CoreDevmode);
  for (const SectionOwner& owner : context.sections) {
    // Must repeat the steps of OpenDriver exactly, or the sections would not fit the total
    // computed there.
    offset = AlignSection(offset);
    OEM_DMPARAM param = DevmodeParam(printer, owner.plugin->module());
    param.pPublicDMOut = devmode;
    // The plug-in writes its own header here. PluginSections later finds the section by that
    // header's dwSize.
    param.pOEMDMOut = reinterpret_cast<std::byte*>(devmode) + offset;
    owner.plugin->get()->DevMode(OEMDM_DEFAULT, &param);
    offset += owner.size;
  }
  return buffer;
}

// Lays source over target, which must come from BuildDefaults so that it has a core part. The
// source's own core part is optional: without one only the public fields are merged, because the
// plug-in sections cannot be located either.
void Merge(HANDLE printer, const DriverContext& context, const DEVMODEW* source, DevmodeBuffer& target) {
  // A null source means nothing to merge, and one too short to hold dmFields cannot say which
  // fields it sets.
  if (source == nullptr || source->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return;
  // The copy gives plug-ins aligned input and keeps them from writing to the caller's block.
  DevmodeBuffer copy = DevmodeBuffer::CopyOf(source);
  DEVMODEW* in = copy.get();
  DEVMODEW* out = target.get();
  CoreDevmode* core = CorePart(out);
  // The private selections go in first, so the public fields win where the two disagree: with
  // Letter in the source's core and the form name A4 in its public part, A4 is selected if the
  // description offers it.
  if (const CoreDevmode* sourceCore = CorePart(in)) MergeCore(*sourceCore, *context.model, *core);
  MergePublicFields(*in, *context.model, *out, *core);

  const std::vector<PluginSection> from = PluginSections(in);
  const std::vector<PluginSection> to = PluginSections(out);
  // Sections are paired by position, which relies on both device modes following the same plug-in
  // order. Sections without a counterpart keep the target's values.
  for (size_t i = 0; i < context.sections.size() && i < from.size() && i < to.size(); ++i) {
    OEM_DMPARAM param = DevmodeParam(printer, context.sections[i].plugin->module());
    param.pPublicDMIn = in;
    param.pPublicDMOut = out;
    param.pOEMDMIn = from[i].header;
    param.pOEMDMOut = to[i].header;
    context.sections[i].plugin->get()->DevMode(OEMDM_MERGE, &param);
  }
}

std::vector<BYTE> PrinterInfo2(HANDLE printer) {
  return QueryBlock(
      [&](BYTE* buffer, DWORD size, DWORD* needed) { return GetPrinterW(printer, 2, buffer, size, needed) != FALSE; });
}

// Level 9 holds the user's own settings for the printer and level 8 the defaults shared by its
// users. Any level other than 9 is read as level 8. The result is empty when nothing is stored.
DevmodeBuffer StoredDevmode(HANDLE printer, DWORD level) {
  const std::vector<BYTE> info = QueryBlock(
      [&](BYTE* buffer, DWORD size, DWORD* needed) { return GetPrinterW(printer, level, buffer, size, needed) != FALSE; });
  if (info.empty()) return {};
  const DEVMODEW* stored = level == 9 ? reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode
                                      : reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
  // The stored device mode lies inside info, which is freed on return, so it has to be copied.
  return stored != nullptr ? DevmodeBuffer::CopyOf(stored) : DevmodeBuffer();
}

}  // namespace qvx::psdriver

using namespace qvx::psdriver;

// Builds the result in layers, each overriding the one before: driver defaults, stored
// preferences, the caller's input, then the user's choices in the sheet. The caller's output is
// written only at the end.
extern "C" LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode) {
  if (hPrinter == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return kDocumentPropertiesFailed;
  }
  if ((fMode & DM_OUT_BUFFER) && pDevModeOutput == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kDocumentPropertiesFailed;
  }
  std::optional<DriverContext> context = OpenDriver(hPrinter);
  if (!context) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return kDocumentPropertiesFailed;
  }
  // A mode of zero asks only for the size, so it is answered before any defaults are built.
  // Callers allocate their output buffer from this number.
  if (fMode == 0) return static_cast<LONG>(context->totalSize);

  DevmodeBuffer result = BuildDefaults(hPrinter, *context);
  DevmodeBuffer preferences = StoredDevmode(hPrinter, 9);
  // The shared defaults are used only if the user has no settings of their own; the two are never
  // combined.
  if (!preferences) preferences = StoredDevmode(hPrinter, 8);
  Merge(hPrinter, *context, preferences.get(), result);
  // A null input is ignored by Merge and does not fail the call.
  if (fMode & DM_IN_BUFFER) Merge(hPrinter, *context, pDevModeInput, result);
  LONG answer = kDocumentPropertiesOk;
  if (fMode & DM_IN_PROMPT) {
    answer = ShowDocumentSheet(hWnd, hPrinter, *context, result, (fMode & DM_NOPERMISSION) != 0);
    // A negative answer is a failure. Any other answer, such as a cancelled sheet, is passed back
    // to the caller.
    if (answer < 0) return kDocumentPropertiesFailed;
  }
  // Copies the full size reported for mode zero, and only after an OK answer, so a cancelled sheet
  // leaves the caller's buffer as it was.
  if ((fMode & DM_OUT_BUFFER) && answer == kDocumentPropertiesOk)
    std::memcpy(pDevModeOutput, result.get(), result.size());
  return answer;
}
