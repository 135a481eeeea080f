/*
 * Keeps a printer's print processor and the driver's registry settings in step with installation
 * and removal. Initialising a printer derives the processor's name from the driver's data file and
 * writes it into the printer's settings; initialising a driver seeds its watermarks. Deleting a
 * driver clears its settings for the current user, then for the other users found under
 * HKEY_USERS, and deletes the print processor named by the same derivation.
 */
#include "printer_events.h"

#include <shlwapi.h>
#include <winbase.h>
#include <winddiui.h>
#include <winreg.h>
#include <winspool.h>

#include <memory>
#include <new>

#include "driver_settings_key.h"
#include "watermark_store.h"

namespace panelkit {

namespace {

constexpr size_t kPrintProcessorCapacity = 128;
constexpr DWORD kUserNameCapacity = 2048;

bool IsPathSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// The driver's description file (DRIVER_INFO_2 pDataFile); empty when it cannot be had.
std::u16string PrinterDataFile(HANDLE printer) {
  // The first call has no buffer and only reports the size needed; the second fills a buffer of
  // that size, strings included.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]);
  if (!info || !GetPrinterDriverW(printer, nullptr, 2, info.get(), needed, &needed)) return {};
  const WCHAR* dataFile = reinterpret_cast<const DRIVER_INFO_2W*>(info.get())->pDataFile;
  return dataFile != nullptr ? std::u16string(dataFile) : std::u16string();
}

}  // namespace

// The file name up to its first dot, with the last character replaced by C: "D:\drv\sample.gpd"
// gives "samplC". There is no name for a path without a separator, a file name that starts with a
// dot, or fewer than three characters after the dot.
std::optional<std::u16string> PrintProcessorName(const WCHAR* dataFile) {
  if (dataFile == nullptr) return std::nullopt;
  const std::u16string_view path(dataFile);
  size_t separator = std::u16string_view::npos;
  for (size_t i = 0; i < path.size(); ++i)
    if (IsPathSeparator(path[i])) separator = i;
  if (separator == std::u16string_view::npos || separator + 1 == path.size()) return std::nullopt;
  const std::u16string_view fileName = path.substr(separator + 1);
  const size_t dot = fileName.find(u'.');
  if (dot == std::u16string_view::npos || dot == 0 || fileName.size() - dot <= 3) return std::nullopt;
  std::u16string name(fileName.substr(0, dot));
  name.back() = u'C';
  return name;
}

HRESULT HandlePrinterEvent(const WCHAR* printerName, INT event) {
  if (event != PRINTER_EVENT_INITIALIZE) return S_OK;
  return AssignPrintProcessor(printerName) ? S_FALSE : S_OK;
}

bool AssignPrintProcessor(const WCHAR* printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<WCHAR*>(printerName), &printer, &defaults)) return false;

  std::u16string processor;
  if (const std::optional<std::u16string> derived = PrintProcessorName(PrinterDataFile(printer).c_str()))
    processor = derived->substr(0, kPrintProcessorCapacity - 1);

  bool written = false;
  DWORD needed = 0;
  if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]());
    if (info && needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(printer, 2, info.get(), needed, &needed)) {
      // The record is written back as it was read but for this one field. It points into
      // processor's own buffer, which therefore has to outlive the SetPrinterW call.
      reinterpret_cast<PRINTER_INFO_2W*>(info.get())->pPrintProcessor = processor.data();
      SetPrinterW(printer, 2, info.get(), 0);
      written = true;
    }
  }
  ClosePrinter(printer);
  return written;
}

// DRIVER_INFO_3 starts with the same fields as DRIVER_INFO_2, so one cast serves both levels.
// Level 1 has no data file, and a deletion at that level leaves the print processor alone.
void HandleDriverEvent(DWORD event, DWORD level, const BYTE* driverInfo) {
  if (driverInfo == nullptr || level < 1 || level > 3) return;
  // DRIVER_INFO_1/2/3 name the driver in pName; levels 2 and 3 also carry the description file.
  const WCHAR* driverName = level == 1 ? reinterpret_cast<const DRIVER_INFO_1W*>(driverInfo)->pName
                                       : reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo)->pName;
  if (driverName == nullptr) return;
  if (event == DRIVER_EVENT_INITIALIZE) {
    SeedDefaultWatermarks(driverName);
  } else if (event == DRIVER_EVENT_DELETE) {
    RemoveUserSettings(driverName);
    if (level != 1) DeleteDerivedPrintProcessor(reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo)->pDataFile);
  }
}

void RemoveUserSettings(const WCHAR* driverName) {
  const std::optional<std::u16string> path = DriverKeyPath(driverName);
  HKEY root = nullptr;
  if (!path || RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_WRITE, &root) != ERROR_SUCCESS) return;
  SHDeleteKeyW(root, path->c_str());
  // SHDeleteEmptyKeyW removes a key only when nothing is left in it, so the driver's own key goes
  // first and whatever is still stored under these two paths stays.
  SHDeleteEmptyKeyW(root, kSettingsRootPath);
  SHDeleteEmptyKeyW(root, kVendorKeyPath);
  RegCloseKey(root);
  RemoveOtherUsersSettings(driverName);
}

bool RemoveOtherUsersSettings(const WCHAR* driverName) {
  const std::optional<std::u16string> path = DriverKeyPath(driverName);
  HKEY users = nullptr;
  if (!path || RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_ALL_ACCESS, &users) != ERROR_SUCCESS) return false;
  std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kUserNameCapacity]);
  bool removed = false;
  // The deletions happen below the user keys, never among them, so the index stays valid
  // throughout. A name too long for the buffer or a key that cannot be opened is skipped; any
  // other enumeration error, the end of the list included, stops the loop.
  for (DWORD index = 0; name; ++index) {
    const LONG status = RegEnumKeyW(users, index, name.get(), kUserNameCapacity);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    if (std::u16string_view(name.get()) == u".DEFAULT") continue;
    HKEY user = nullptr;
    if (RegOpenKeyExW(users, name.get(), 0, KEY_ALL_ACCESS, &user) != ERROR_SUCCESS) continue;
    // The deletion stands on the left of the "or" so that it runs for each user; the other way
    // round, the first success would skip all later ones.
    removed = SHDeleteKeyW(user, path->c_str()) == ERROR_SUCCESS || removed;
    RegCloseKey(user);
  }
  RegCloseKey(users);
  return removed;
}

void DeleteDerivedPrintProcessor(const WCHAR* dataFile) {
  if (const std::optional<std::u16string> name = PrintProcessorName(dataFile))
    DeletePrintProcessorW(nullptr, nullptr, const_cast<WCHAR*>(name->c_str()));
}

}  // namespace panelkit
