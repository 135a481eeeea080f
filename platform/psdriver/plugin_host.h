// The core driver's plug-in host: which plug-ins a driver has (its plug-in configuration file,
// plugins.ini, among the driver's dependent files), and loading one of them as a component
// object with the core driver's helper published to it. Internal to the platform.
//
// plugins.ini:
//   [OEMFiles]
//   OEMConfigFile1=panelkit.so   ; the UI module of plug-in 1
//   OEMDriverFile1=jobscribe.so  ; the render module of plug-in 1
//   OEMConfigFile2=...
// Both modules of one entry share one private device-mode section.
#pragma once

#include <prcomoem.h>
#include <windef.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

inline constexpr std::u16string_view kPluginConfigFileName = u"plugins.ini";

// One numbered entry of plugins.ini, its files as full paths (empty when the entry has none).
struct PluginEntry {
  unsigned index = 0;
  std::filesystem::path configFile;  // UI module
  std::filesystem::path driverFile;  // render module
};

// The entries of a plugins.ini in index order. A file name is resolved against the dependent files
// (the entry with that file name) and else against the configuration file's directory. Nothing
// when the file cannot be read.
std::optional<std::vector<PluginEntry>> ReadPluginConfig(const std::filesystem::path& iniFile,
                                                         const std::vector<std::filesystem::path>& dependentFiles);

// A multi-sz list (terminated strings ending with an empty one) as paths.
std::vector<std::filesystem::path> SplitDependentFiles(const WCHAR* multiSz);

// What the core driver knows of a printer's driver (GetPrinterW level 2, GetPrinterDriverW level 3).
struct DriverFiles {
  std::u16string printerName;
  std::u16string driverName;
  std::filesystem::path dataFile;  // the printer description
  std::u16string helpFile;  // empty when the driver names none
  std::vector<std::filesystem::path> dependentFiles;
  std::vector<PluginEntry> plugins;  // none when the driver has no plugins.ini
};

// Nothing when the printer or its driver cannot be queried.
std::optional<DriverFiles> QueryDriverFiles(HANDLE printer);

// A loaded plug-in module and its object. Releasing it releases the object, then unloads the
// module. The helper published to the object must outlive this.
template <typename Interface>
class LoadedPlugin {
 public:
  LoadedPlugin(HMODULE module, Interface* object) : module_(module), object_(object) {}
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  Interface* operator->() const { return object_; }
  Interface* get() const { return object_; }
  HMODULE module() const { return module_; }

 private:
  HMODULE module_;
  Interface* object_;
};

using UiPlugin = LoadedPlugin<IPrintOemUI2>;
using RenderPlugin = LoadedPlugin<IPrintOemPS2>;

// Loads module (DllMain sees the attach), creates the class's object through its factory, asks it
// for the plug-in interface and publishes helper to it (PublishDriverInterface; skipped for a
// null helper). Any failure leaves nothing loaded; *result (when given) receives why.
std::unique_ptr<UiPlugin> LoadUiPlugin(const std::filesystem::path& module, IUnknown* helper,
                                       HRESULT* result = nullptr);
std::unique_ptr<RenderPlugin> LoadRenderPlugin(const std::filesystem::path& module, IUnknown* helper,
                                               HRESULT* result = nullptr);

extern template class LoadedPlugin<IPrintOemUI2>;
extern template class LoadedPlugin<IPrintOemPS2>;

}  // namespace qvx::psdriver
