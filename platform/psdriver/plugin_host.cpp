/*
 * Finds out which plug-ins a printer's driver brings and loads their modules as COM objects.
 * QueryDriverFiles asks the spooler for the printer and its driver, splits the list of dependent
 * files and passes the plugins.ini among them to ReadPluginConfig, which returns numbered entries
 * with resolved paths. A caller hands such a path to LoadUiPlugin or LoadRenderPlugin; both go
 * through the LoadPlugin template and differ only in class and interface. The resulting
 * LoadedPlugin owns one reference to the object and one to the module, while KeepLoaded holds a
 * further module reference for the rest of the process.
 */
#include "psdriver/plugin_host.h"

#include <winbase.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "base/com_module.h"
#include "base/unicode.h"
#include "psdriver/query_replies.h"

namespace qvx::psdriver {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// "OEMConfigFile12" with prefix "OEMConfigFile" gives 12; nothing for another key.
std::optional<unsigned> EntryIndex(std::string_view key, std::string_view prefix) {
  if (!StartsWithIgnoringCase(key, prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  unsigned index = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  // All of the rest must be a number from 1 up: "OEMConfigFile", "OEMConfigFile0" and
  // "OEMConfigFile1x" are refused, while "OEMConfigFile01" gives 1 and so shares the entry of
  // "OEMConfigFile1".
  if (error != std::errc() || end != key.data() + key.size() || index == 0) return std::nullopt;
  return index;
}

std::filesystem::path Resolve(std::string_view name, const std::filesystem::path& iniFile,
                              const std::vector<std::filesystem::path>& dependentFiles) {
  const std::filesystem::path file(name);
  if (file.is_absolute()) return file;
  // Only the last path component of a dependent file is compared, so a relative name with a
  // directory in it, such as "sub/a.so", finds no match here and is taken relative to the
  // configuration file.
  for (const std::filesystem::path& dependent : dependentFiles)
    if (dependent.filename() == file) return dependent;
  return iniFile.parent_path() / file;
}

std::u16string WidePath(const std::filesystem::path& path) { return base::FromUtf8(path.string()); }

std::filesystem::path PathOf(const WCHAR* wide) {
  return wide == nullptr ? std::filesystem::path() : std::filesystem::path(base::ToUtf8(wide));
}

// A plug-in stays loaded once it has been loaded, as the spooler keeps a driver's modules: one
// print sets the driver up several times (the printing preferences, the device context, the
// document events), and mapping the module again each time costs more than what it is loaded for.
void KeepLoaded(const std::u16string& path) {
  static std::mutex mutex;
  static std::set<std::u16string> kept;
  std::lock_guard lock(mutex);
  // The reference taken here is never given back, so the FreeLibrary calls of LoadedPlugin do not
  // unmap the module. A path is loaded only on its first insertion; if that load fails the path is
  // taken out again, and a later call can retry.
  if (kept.insert(path).second && LoadLibraryW(path.c_str()) == nullptr) kept.erase(path);
}

template <typename Interface>
std::unique_ptr<LoadedPlugin<Interface>> LoadPlugin(const std::filesystem::path& path, REFCLSID clsid, REFIID iid,
                                                    IUnknown* helper, HRESULT* result) {
  HRESULT ignored = S_OK;
  // hr stands for the caller's result where there is one, so each step below reports straight into
  // it.
  HRESULT& hr = result != nullptr ? *result : ignored;
  IClassFactory* factory = nullptr;
  HMODULE module = nullptr;
  const std::u16string widePath = WidePath(path);
  hr = base::GetClassObjectFromModule(widePath.c_str(), clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory),
                                      &module);
  if (FAILED(hr)) return nullptr;
  // Reached only by a module that has delivered its class factory; one that fails before this is
  // not kept.
  KeepLoaded(widePath);

  Interface* object = nullptr;
  hr = factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
  factory->Release();
  // A factory that reports success without an object is turned into a failure, so object can be
  // used below whenever hr is a success.
  if (SUCCEEDED(hr) && object == nullptr) hr = E_NOINTERFACE;
  if (SUCCEEDED(hr) && helper != nullptr) {
    hr = object->PublishDriverInterface(helper);
    // The object is released before FreeLibrary, since its Release is code inside the module. When
    // CreateInstance itself failed there is no object to release.
    if (FAILED(hr)) object->Release();
  }
  if (FAILED(hr)) {
    FreeLibrary(module);
    return nullptr;
  }
  return std::make_unique<LoadedPlugin<Interface>>(module, object);
}

}  // namespace

// Gives back the two references LoadPlugin handed over, in the reverse of the order they were
// taken.
template <typename Interface>
LoadedPlugin<Interface>::~LoadedPlugin() {
  object_->Release();
  FreeLibrary(module_);
}

// The destructor is defined only in this source file, so both versions are instantiated here; the
// header's extern declarations rely on that. Another interface needs a line in both places.
template class LoadedPlugin<IPrintOemUI2>;
template class LoadedPlugin<IPrintOemPS2>;

std::optional<std::vector<PluginEntry>> ReadPluginConfig(const std::filesystem::path& iniFile,
                                                         const std::vector<std::filesystem::path>& dependentFiles) {
  std::ifstream in(iniFile);
  if (!in) return std::nullopt;
  // Keyed by number, so the two modules of an entry meet whatever the order of their lines, gaps
  // are allowed, and 2 comes before 10. A repeated key overwrites the earlier value.
  std::map<unsigned, PluginEntry> entries;
  bool inFiles = false;
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      // The prefix test and the equal length together make a comparison that ignores case. Any
      // other section header ends the reading of entries until [OEMFiles] appears again.
      inFiles = text.size() >= 2 && text.back() == ']' && StartsWithIgnoringCase(text, "[OEMFiles]") &&
                text.size() == std::string_view("[OEMFiles]").size();
      continue;
    }
    const size_t equals = text.find('=');
    if (!inFiles || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(text.substr(0, equals));
    const std::string_view value = Trim(text.substr(equals + 1));
    if (value.empty()) continue;
    if (const auto index = EntryIndex(key, "OEMConfigFile")) {
      entries[*index].configFile = Resolve(value, iniFile, dependentFiles);
    } else if (const auto index = EntryIndex(key, "OEMDriverFile")) {
      entries[*index].driverFile = Resolve(value, iniFile, dependentFiles);
    }
  }
  std::vector<PluginEntry> ordered;
  for (auto& [index, entry] : entries) {
    entry.index = index;
    ordered.push_back(std::move(entry));
  }
  return ordered;
}

std::vector<std::filesystem::path> SplitDependentFiles(const WCHAR* multiSz) {
  std::vector<std::filesystem::path> files;
  for (const WCHAR* entry = multiSz; entry != nullptr && *entry != 0;) {
    const std::u16string_view name(entry);
    files.push_back(PathOf(entry));
    // Steps over the name and its terminator; landing on another terminator ends the list. For
    // "a", "bc" and the closing empty string the steps are 2 and 3 characters.
    entry += name.size() + 1;
  }
  return files;
}

std::optional<DriverFiles> QueryDriverFiles(HANDLE printer) {
  if (printer == nullptr) return std::nullopt;
  const std::vector<BYTE> printerInfo = QueryBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, 2, buffer, size, needed) != FALSE;
  });
  const std::vector<BYTE> driverInfo = QueryBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterDriverW(printer, nullptr, 3, buffer, size, needed) != FALSE;
  });
  if (printerInfo.empty() || driverInfo.empty()) return std::nullopt;
  // The structures' string pointers lead into the queried blocks, so both vectors must live until
  // the strings have been copied into files.
  const auto* info2 = reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo.data());
  const auto* info3 = reinterpret_cast<const DRIVER_INFO_3W*>(driverInfo.data());

  DriverFiles files;
  if (info2->pPrinterName != nullptr) files.printerName = info2->pPrinterName;
  if (info2->pDriverName != nullptr) files.driverName = info2->pDriverName;
  files.dataFile = PathOf(info3->pDataFile);
  if (info3->pHelpFile != nullptr) files.helpFile = info3->pHelpFile;
  files.dependentFiles = SplitDependentFiles(info3->pDependentFiles);
  for (const std::filesystem::path& dependent : files.dependentFiles) {
    // Only the first dependent file with this exact name is tried. If it cannot be read, the
    // driver is reported without plug-ins rather than as a failed query.
    if (dependent.filename() != base::ToUtf8(kPluginConfigFileName)) continue;
    if (auto entries = ReadPluginConfig(dependent, files.dependentFiles)) files.plugins = std::move(*entries);
    break;
  }
  return files;
}

std::unique_ptr<UiPlugin> LoadUiPlugin(const std::filesystem::path& module, IUnknown* helper, HRESULT* result) {
  return LoadPlugin<IPrintOemUI2>(module, CLSID_OEMUI, IID_IPrintOemUI2, helper, result);
}

std::unique_ptr<RenderPlugin> LoadRenderPlugin(const std::filesystem::path& module, IUnknown* helper,
                                               HRESULT* result) {
  return LoadPlugin<IPrintOemPS2>(module, CLSID_OEMRENDER, IID_IPrintOemPS2, helper, result);
}

}  // namespace qvx::psdriver
