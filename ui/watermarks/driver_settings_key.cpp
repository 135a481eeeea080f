/*
 * Turns a driver name, given directly or asked from the spooler through a printer handle, into a
 * registry path, and opens or creates that key or its watermarks subkey for the current user. A
 * failed step passes an empty optional or a null key to the next, which then does nothing, so a
 * caller tests only the final handle. The caller owns the key it gets and must close it.
 */
#include "driver_settings_key.h"

#include <winspool.h>

#include <memory>
#include <new>

namespace panelkit {

namespace {

HKEY OpenSubkey(HKEY parent, const WCHAR* path, REGSAM access) {
  HKEY key = nullptr;
  return RegOpenKeyExW(parent, path, 0, access, &key) == ERROR_SUCCESS ? key : nullptr;
}

// An existing key is opened with its values kept, so creating twice does no damage; levels missing
// on the way to path are created too.
HKEY CreateSubkey(HKEY parent, const WCHAR* path) {
  HKEY key = nullptr;
  return RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS ? key
                                                                                                          : nullptr;
}

HKEY OpenDriverKey(HANDLE printer, REGSAM access) {
  const std::optional<std::u16string> path = DriverKeyPathForPrinter(printer);
  return path ? OpenSubkey(HKEY_CURRENT_USER, path->c_str(), access) : nullptr;
}

HKEY CreateUserSubkey(const std::optional<std::u16string>& path) {
  return path ? CreateSubkey(HKEY_CURRENT_USER, path->c_str()) : nullptr;
}

// "Watermarks" below parent, which is closed; opened with access, or created when create is set.
HKEY WatermarksBelow(HKEY parent, REGSAM access, bool create) {
  // A null parent is how a failed driver key arrives here, which lets the functions below nest
  // their calls without checks.
  if (parent == nullptr) return nullptr;
  // With create set, access is ignored and the key is opened with KEY_WRITE.
  HKEY key = create ? CreateSubkey(parent, kWatermarksKeyName) : OpenSubkey(parent, kWatermarksKeyName, access);
  // Closed whether or not the subkey was obtained; the subkey's handle stays valid without its
  // parent's.
  RegCloseKey(parent);
  return key;
}

}  // namespace

std::optional<std::u16string> DriverKeyPath(const WCHAR* driverName) {
  if (driverName == nullptr) return std::nullopt;
  // Building the string can throw; the exception stops here and becomes an empty result.
  try {
    std::u16string path(kSettingsRootPath);
    path += u'\\';
    path += driverName;
    return path;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::u16string> DriverNameForPrinter(HANDLE printer) {
  if (printer == nullptr) return std::nullopt;
  DWORD needed = 0;
  // This call has no buffer and is expected to fail; it only reports the size in bytes. A size
  // still at zero means that the spooler could not answer for this handle.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]);
  if (!info || !GetPrinterW(printer, 2, info.get(), needed, &needed)) return std::nullopt;
  // The name points into the info buffer, so it is copied into a string before the buffer is freed
  // on return.
  const WCHAR* name = reinterpret_cast<const PRINTER_INFO_2W*>(info.get())->pDriverName;
  if (name == nullptr) return std::nullopt;
  try {
    return std::u16string(name);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::u16string> DriverKeyPathForPrinter(HANDLE printer) {
  const std::optional<std::u16string> name = DriverNameForPrinter(printer);
  return name ? DriverKeyPath(name->c_str()) : std::nullopt;
}

HKEY OpenDriverKeyForRead(HANDLE printer) { return OpenDriverKey(printer, KEY_READ); }
HKEY OpenDriverKeyForWrite(HANDLE printer) { return OpenDriverKey(printer, KEY_WRITE); }

HKEY CreateDriverKey(HANDLE printer) { return CreateUserSubkey(DriverKeyPathForPrinter(printer)); }

HKEY OpenWatermarksKeyForRead(HANDLE printer) {
  return WatermarksBelow(OpenDriverKeyForRead(printer), KEY_READ, false);
}
HKEY OpenWatermarksKeyForWrite(HANDLE printer) {
  return WatermarksBelow(OpenDriverKeyForWrite(printer), KEY_WRITE, false);
}
HKEY CreateWatermarksKey(HANDLE printer) { return WatermarksBelow(CreateDriverKey(printer), KEY_WRITE, true); }
HKEY CreateWatermarksKeyForDriver(const WCHAR* driverName) {
  return WatermarksBelow(CreateUserSubkey(DriverKeyPath(driverName)), KEY_WRITE, true);
}

}  // namespace panelkit
