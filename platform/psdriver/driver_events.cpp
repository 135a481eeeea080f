// The core driver's UI module entry points for the spooler and the graphics layer: printer,
// driver and document events, each handed to the driver's UI plug-ins.
#include <winbase.h>
#include <winddiui.h>
#include <winspool.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "psdriver/core_ui.h"
#include "psdriver/plugin_host.h"

namespace qvx::psdriver {

namespace {

// An entry with an empty configFile, or whose module does not load, is left out, so the result
// keeps the entries' order but not their positions.
std::vector<std::unique_ptr<UiPlugin>> LoadUiPlugins(const std::vector<PluginEntry>& entries) {
  std::vector<std::unique_ptr<UiPlugin>> plugins;
  for (const PluginEntry& entry : entries)
    if (!entry.configFile.empty())
      if (auto plugin = LoadUiPlugin(entry.configFile, CoreUiHelper())) plugins.push_back(std::move(plugin));
  return plugins;
}

// The driver's dependent files: from the event's level-3 information, else from the installed
// driver of that name.
std::vector<std::filesystem::path> DependentFilesOf(DWORD level, const BYTE* driverInfo) {
  if (level == 3) return SplitDependentFiles(reinterpret_cast<const DRIVER_INFO_3W*>(driverInfo)->pDependentFiles);
  // Anything but 1 and 3 is read as level 2 here, so the caller must have checked the range before
  // this cast.
  const WCHAR* name = level == 1 ? reinterpret_cast<const DRIVER_INFO_1W*>(driverInfo)->pName
                                 : reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo)->pName;
  if (name == nullptr) return {};
  DWORD needed = 0;
  DWORD count = 0;
  // Called without a buffer just to learn the size. The call is expected to fail, so needed is
  // tested and not the return value.
  EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  std::vector<BYTE> block(needed);
  if (!EnumPrinterDriversW(nullptr, nullptr, 3, block.data(), needed, &needed, &count)) return {};
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3W*>(block.data());
  for (DWORD i = 0; i < count; ++i)
    if (drivers[i].pName != nullptr && std::u16string_view(drivers[i].pName) == name)
      return SplitDependentFiles(drivers[i].pDependentFiles);
  return {};
}

// The first configuration file that can be read decides. One that cannot be read is passed over,
// and with none left there are no plug-ins.
std::vector<PluginEntry> PluginsAmong(const std::vector<std::filesystem::path>& dependentFiles) {
  for (const std::filesystem::path& file : dependentFiles)
    if (file.filename() == std::filesystem::path(std::u16string(kPluginConfigFileName)))
      if (auto entries = ReadPluginConfig(file, dependentFiles)) return *entries;
  return {};
}

// A printing program's document events go to plug-ins that stay loaded for the printer handle
// until its device context is deleted, so a plug-in keeps its state from page to page.
class DocumentEventPlugins {
 public:
  // The map keeps ownership, so the returned pointer is good only until Forget is called for the
  // same handle. Loading happens under the lock, so two threads asking for one new handle load its
  // plug-ins once.
  UiPlugin* For(HANDLE printer) {
    std::lock_guard lock(mutex_);
    auto found = plugins_.find(printer);
    if (found == plugins_.end()) {
      const std::optional<DriverFiles> files = QueryDriverFiles(printer);
      // A failed query is kept as an empty list too, so later events for this handle return null
      // without asking again until Forget.
      found = plugins_.emplace(printer, files ? LoadUiPlugins(files->plugins)
                                              : std::vector<std::unique_ptr<UiPlugin>>()).first;
    }
    // Document events reach just the first loaded plug-in, unlike printer and driver events, which
    // go to each one.
    return found->second.empty() ? nullptr : found->second.front().get();
  }
  void Forget(HANDLE printer) {
    std::lock_guard lock(mutex_);
    plugins_.erase(printer);
  }

 private:
  std::mutex mutex_;
  std::map<HANDLE, std::vector<std::unique_ptr<UiPlugin>>> plugins_;
};

DocumentEventPlugins& DocumentPlugins() {
  static DocumentEventPlugins plugins;
  return plugins;
}

}  // namespace

}  // namespace qvx::psdriver

using namespace qvx::psdriver;

extern "C" BOOL WINAPI DrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam) {
  if (pDriverInfo == nullptr || dwLevel < 1 || dwLevel > 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool succeeded = true;
  for (const auto& plugin : LoadUiPlugins(PluginsAmong(DependentFilesOf(dwLevel, pDriverInfo))))
    succeeded = SUCCEEDED(plugin->get()->DriverEvent(dwDriverEvent, dwLevel, pDriverInfo, lParam)) && succeeded;
  return succeeded ? TRUE : FALSE;
}

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
  HANDLE printer = nullptr;
  if (pPrinterName == nullptr || !OpenPrinterW(pPrinterName, &printer, nullptr)) return FALSE;
  const std::optional<DriverFiles> files = QueryDriverFiles(printer);
  // The handle was needed for the query alone; plug-ins are given the printer's name, so it is
  // closed before any is loaded, on the failure path as well.
  ClosePrinter(printer);
  if (!files) return FALSE;
  // Starts true, so a printer without UI plug-ins reports success.
  bool succeeded = true;
  for (const auto& plugin : LoadUiPlugins(files->plugins))
    succeeded = SUCCEEDED(plugin->get()->PrinterEvent(pPrinterName, DriverEvent, Flags, lParam)) && succeeded;
  return succeeded ? TRUE : FALSE;
}

extern "C" INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                       PVOID pvOut) {
  if (hPrinter == nullptr) return DOCUMENTEVENT_FAILURE;
  UiPlugin* plugin = DocumentPlugins().For(hPrinter);
  INT result = DOCUMENTEVENT_UNSUPPORTED;
  // Stands as the answer when there is no plug-in, which makes the event unsupported and not
  // failed.
  HRESULT answer = E_NOTIMPL;
  if (plugin != nullptr) answer = plugin->get()->DocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut, &result);
  // Has to follow the plug-in's own call, because Forget destroys the object plugin points to.
  if (iEsc == DOCUMENTEVENT_DELETEDC) DocumentPlugins().Forget(hPrinter);
  // E_NOTIMPL is itself a failure code, so it must be tested before SUCCEEDED.
  if (answer == E_NOTIMPL) return DOCUMENTEVENT_UNSUPPORTED;
  return SUCCEEDED(answer) ? result : DOCUMENTEVENT_FAILURE;
}
