// Printer drivers: installing, deleting, listing and querying them, and their folder.
#include <cstring>
#include <string>

#include "base/unicode.h"
#include "spooler/api_support.h"
#include "spooler/driver_events.h"
#include "spooler/info_packer.h"
#include "spooler/printer_handles.h"
#include "spooler/spool_database.h"
#include "spooler/spool_records.h"
#include "winspool.h"

namespace qvx::spooler {

namespace {

// Reported as cVersion at every level that has the field; AddPrinterDriverExW does not look at the
// cVersion its caller passes.
constexpr DWORD kDriverVersion = 3;

void FillDriverInfo1(InfoPacker& p, const DriverRecord& driver, DRIVER_INFO_1W& info) { info.pName = p.String(driver.name); }

// DRIVER_INFO_3W and DRIVER_INFO_6W begin with DRIVER_INFO_2W's fields, and DRIVER_INFO_6W with
// DRIVER_INFO_3W's.
template <class Info>
void FillDriverInfo2(InfoPacker& p, const DriverRecord& driver, Info& info) {
  info.cVersion = kDriverVersion;
  info.pName = p.String(driver.name);
  info.pEnvironment = p.String(driver.environment);
  info.pDriverPath = p.String(driver.driverPath);
  info.pDataFile = p.String(driver.dataFile);
  info.pConfigFile = p.String(driver.configFile);
}

template <class Info>
void FillDriverInfo3(InfoPacker& p, const DriverRecord& driver, Info& info) {
  FillDriverInfo2(p, driver, info);
  info.pHelpFile = p.String(driver.helpFile);
  info.pDependentFiles = p.StringList(driver.dependentFiles);
  info.pMonitorName = p.String(driver.monitorName);
  info.pDefaultDataType = p.String(driver.defaultDatatype);
}

void FillDriverInfo6(InfoPacker& p, const DriverRecord& driver, DRIVER_INFO_6W& info) {
  FillDriverInfo3(p, driver, info);
  // No field of the record supplies these, so they are packed as an empty list and empty strings.
  info.pszzPreviousNames = p.StringList({});
  info.pszMfgName = p.String(u"");
  info.pszOEMUrl = p.String(u"");
  info.pszHardwareID = p.String(u"");
  info.pszProvider = p.String(u"");
}

// Packs the drivers for both the listing and the single query. The size given to PackInfo, the
// Filling type and the fill function must belong to the same structure, or entries would be laid
// out at the wrong stride. A level without a case, such as 4, fails before the buffer or pcbNeeded
// is touched.
BOOL PackDrivers(const std::vector<DriverRecord>& drivers, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
  switch (level) {
    case 1:
      return PackInfo(sizeof(DRIVER_INFO_1W), drivers.size(),
                      Filling<DRIVER_INFO_1W>([&](InfoPacker& p, size_t i, DRIVER_INFO_1W& info) {
                        FillDriverInfo1(p, drivers[i], info);
                      }),
                      buffer, cbBuf, pcbNeeded);
    case 2:
      return PackInfo(sizeof(DRIVER_INFO_2W), drivers.size(),
                      Filling<DRIVER_INFO_2W>([&](InfoPacker& p, size_t i, DRIVER_INFO_2W& info) {
                        FillDriverInfo2(p, drivers[i], info);
                      }),
                      buffer, cbBuf, pcbNeeded);
    case 3:
      return PackInfo(sizeof(DRIVER_INFO_3W), drivers.size(),
                      Filling<DRIVER_INFO_3W>([&](InfoPacker& p, size_t i, DRIVER_INFO_3W& info) {
                        FillDriverInfo3(p, drivers[i], info);
                      }),
                      buffer, cbBuf, pcbNeeded);
    case 6:
      return PackInfo(sizeof(DRIVER_INFO_6W), drivers.size(),
                      Filling<DRIVER_INFO_6W>([&](InfoPacker& p, size_t i, DRIVER_INFO_6W& info) {
                        FillDriverInfo6(p, drivers[i], info);
                      }),
                      buffer, cbBuf, pcbNeeded);
    default:
      return Fail(ERROR_INVALID_LEVEL);
  }
}

// Splits a list of null-ended strings that closes with an empty one: "a\0b\0\0" gives a and b.
// Each step skips the string just stored and its terminator. A null pointer gives an empty list; a
// list without the closing empty string would be read past its end.
std::vector<std::u16string> SplitList(LPCWSTR list) {
  std::vector<std::u16string> entries;
  for (LPCWSTR entry = list; entry != nullptr && *entry != u'\0'; entry += entries.back().size() + 1)
    entries.emplace_back(entry);
  return entries;
}

bool Given(LPCWSTR text) { return text != nullptr && *text != u'\0'; }

// Deletes the driver's files that lie in its own folder below the drivers folder, then the folder
// when nothing else is left in it. Files elsewhere (the platform's own modules) are never touched.
void DeleteDriverFiles(const DriverRecord& driver) {
  // Only a plain name has a folder of its own there: an absolute or nested name would make the
  // folder, and every file the caller listed in it, anywhere.
  const std::filesystem::path name(base::ToUtf8(driver.name));
  // "../x" and "a/b" differ from their last component and stop here; "." and ".." equal theirs, so
  // they need tests of their own.
  if (name != name.filename() || name == "." || name == "..") return;
  const std::filesystem::path folder = DriversFolder() / name;
  std::vector<std::u16string> files = driver.dependentFiles;
  files.insert(files.end(), {driver.dataFile, driver.configFile, driver.driverPath, driver.helpFile});
  for (const std::u16string& file : files) {
    // Normalising first makes a path such as folder/../other/f count as other/f, whose parent is
    // not the folder. Files in subfolders are left alone too, as only a direct child has this
    // parent. The comparison is of spelling, not of what is on disk, so DriversFolder() has to
    // yield a normalised path for a file to match.
    const std::filesystem::path path = std::filesystem::path(base::ToUtf8(file)).lexically_normal();
    if (file.empty() || path.parent_path() != folder) continue;
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::error_code ec;
  // remove deletes a directory only when it is empty, so a file left above or put there by others
  // keeps the folder.
  std::filesystem::remove(folder, ec);
}

}  // namespace

bool IsOurEnvironment(LPCWSTR environment) {
  // No environment given means this platform's own; a given one is compared with kEnvironment
  // after both are folded the same way.
  return View(environment).empty() || FoldSpoolName(View(environment)) == FoldSpoolName(kEnvironment);
}

}  // namespace qvx::spooler

using namespace qvx::spooler;

extern "C" BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  // The files are used where they are: an installer puts them in the driver's folder first.
  static_cast<void>(dwFileCopyFlags);
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (Level != 2 && Level != 3) return Fail(ERROR_INVALID_LEVEL);
  if (pDriverInfo == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Level 3 starts with the same fields, so this view serves both levels and the required fields
  // are checked once.
  const auto& info2 = *reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
  if (!IsOurEnvironment(info2.pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (!Given(info2.pName) || !Given(info2.pDriverPath) || !Given(info2.pDataFile) || !Given(info2.pConfigFile))
    return Fail(ERROR_INVALID_PARAMETER);
  DriverRecord driver;
  driver.name = info2.pName;
  driver.driverPath = info2.pDriverPath;
  driver.dataFile = info2.pDataFile;
  driver.configFile = info2.pConfigFile;
  if (Level == 3) {
    const auto& info3 = *reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
    driver.helpFile = View(info3.pHelpFile);
    driver.dependentFiles = SplitList(info3.pDependentFiles);
    driver.monitorName = View(info3.pMonitorName);
    driver.defaultDatatype = View(info3.pDefaultDataType);
  }
  // The record goes in before the event, so a refused insert never reaches the driver. What the
  // driver answers has no effect on the result.
  if (const DWORD inserted = InsertDriver(driver); inserted != ERROR_SUCCESS) return Fail(inserted);
  SendDriverEvent(driver, DRIVER_EVENT_INITIALIZE);
  return TRUE;
}

extern "C" BOOL WINAPI DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName,
                                              DWORD dwDeleteFlag, DWORD dwVersionFlag) {
  static_cast<void>(dwVersionFlag);
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (!Given(pDriverName)) return Fail(ERROR_INVALID_PARAMETER);
  DriverRecord driver;
  // The whole record is fetched because the event and the file clean-up need its paths, the latter
  // after the record is gone. From here on driver.name is used, the name as the lookup returned
  // it.
  if (const DWORD found = FindDriver(pDriverName, &driver); found != ERROR_SUCCESS) return Fail(found);
  std::vector<std::u16string> usedBy;
  // Asked before the event, so that a driver with printers is refused without first being told
  // that it is going.
  if (const DWORD used = PrintersUsingDriver(driver.name, &usedBy); used != ERROR_SUCCESS) return Fail(used);
  if (!usedBy.empty()) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  // The driver hears of its deletion while its files are still there to run it.
  SendDriverEvent(driver, DRIVER_EVENT_DELETE);
  if (const DWORD deleted = DeleteDriverRecord(driver.name, &usedBy); deleted != ERROR_SUCCESS) return Fail(deleted);
  // Either flag has the same effect; without them the files stay on disk. Files go only after the
  // record is deleted, so a failed deletion leaves them in place for the driver that is still
  // installed.
  if (dwDeleteFlag & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) DeleteDriverFiles(driver);
  return TRUE;
}

extern "C" BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                           DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (pcbNeeded == nullptr || pcReturned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  *pcReturned = 0;
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  std::vector<DriverRecord> drivers;
  if (const DWORD listed = ListDrivers(&drivers); listed != ERROR_SUCCESS) return Fail(listed);
  const BOOL packed = PackDrivers(drivers, Level, pDriverInfo, cbBuf, pcbNeeded);
  // Set only on success: when packing fails, as with a short buffer, the caller sees a count of 0.
  if (packed) *pcReturned = DWORD(drivers.size());
  return packed;
}

extern "C" BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded) {
  const auto handle = FindHandle(hPrinter);
  if (handle == nullptr) return FALSE;
  if (pcbNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  // The handle leads to the printer's record, and that record names the driver to look up; the
  // error of either lookup is passed on as it is.
  PrinterRecord printer;
  if (const DWORD found = FindPrinter(handle->printer, &printer); found != ERROR_SUCCESS) return Fail(found);
  std::vector<DriverRecord> driver(1);
  if (const DWORD found = FindDriver(printer.driver, &driver[0]); found != ERROR_SUCCESS) return Fail(found);
  return PackDrivers(driver, Level, pDriverInfo, cbBuf, pcbNeeded);
}

extern "C" BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (pcbNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!IsLocalServer(pName)) return Fail(ERROR_INVALID_NAME);
  if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  const std::u16string folder = qvx::base::FromUtf8(DriversFolder().string());
  *pcbNeeded = DWORD((folder.size() + 1) * sizeof(WCHAR));
  // The size is in bytes and counts the terminator: a path of 20 characters needs 42. It is set
  // before this test, so a caller can ask with no buffer, allocate that much and call again.
  if (pDriverDirectory == nullptr || cbBuf < *pcbNeeded) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pDriverDirectory, folder.c_str(), *pcbNeeded);
  return TRUE;
}
