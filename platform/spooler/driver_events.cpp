/*
 * Loads the driver's UI module, looks up one exported function and calls it, unloading the module
 * on return. Both senders follow the same steps and return silently when the entry is not found;
 * the function's own result is dropped. The user hive is swapped in only around the call, after
 * the module has loaded.
 */
#include "spooler/driver_events.h"

#include <string>

#include "registry/current_user.h"
#include "winbase.h"
#include "winspool.h"

namespace qvx::spooler {

namespace {

constexpr char kSpoolerHive[] = ".DEFAULT";

using DriverEventEntry = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LPARAM);
using PrinterEventEntry = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);

// The UI module stays loaded while one event runs in it.
class UiModule {
 public:
  explicit UiModule(const DriverRecord& driver) : module_(LoadLibraryW(driver.configFile.c_str())) {}
  ~UiModule() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // A copy would free the same module twice.
  UiModule(const UiModule&) = delete;
  UiModule& operator=(const UiModule&) = delete;

  template <class Entry>
  Entry Find(const char* name) const {
    return module_ == nullptr ? nullptr : reinterpret_cast<Entry>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

}  // namespace

void SendDriverEvent(const DriverRecord& driver, DWORD event) {
  const UiModule module(driver);
  const auto entry = module.Find<DriverEventEntry>("DrvDriverEvent");
  if (entry == nullptr) return;
  // The structure takes writable pointers while the record is const, so copies are passed; they
  // live until the call returns.
  std::u16string name = driver.name, environment = driver.environment, driverPath = driver.driverPath,
                 dataFile = driver.dataFile, configFile = driver.configFile, helpFile = driver.helpFile,
                 monitor = driver.monitorName, datatype = driver.defaultDatatype;
  std::u16string dependentFiles;
  // Files a and b become "a\0b\0\0"; with no files a single null is added, an empty list.
  for (const std::u16string& file : driver.dependentFiles) dependentFiles += file + u'\0';
  dependentFiles += u'\0';
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driverPath.data();
  info.pDataFile = dataFile.data();
  info.pConfigFile = configFile.data();
  info.pHelpFile = helpFile.data();
  info.pDependentFiles = dependentFiles.data();
  info.pMonitorName = monitor.data();
  info.pDefaultDataType = datatype.data();
  // Declared after module, so it ends first: the hive is no longer swapped in when the module is
  // unloaded.
  const registry::ScopedCurrentUser asSpooler(kSpoolerHive);
  entry(event, 3, reinterpret_cast<LPBYTE>(&info), 0);
}

void SendPrinterEvent(const DriverRecord& driver, std::u16string_view printer, INT event) {
  const UiModule module(driver);
  const auto entry = module.Find<PrinterEventEntry>("DrvPrinterEvent");
  if (entry == nullptr) return;
  std::u16string name(printer);
  const registry::ScopedCurrentUser asSpooler(kSpoolerHive);
  entry(name.data(), event, PRINTER_EVENT_FLAG_NO_UI, 0);
}

}  // namespace qvx::spooler
