// The per-user, per-driver registry key below HKEY_CURRENT_USER "Software\Quorvex\PSPlugIn" that
// holds the watermark library and the other per-user settings of one printer driver. Every
// operation reports failure as false, no path or a null key, and leaves no key open.
#pragma once

#include <winreg.h>

#include <optional>
#include <string>

namespace panelkit {

inline constexpr const WCHAR* kSettingsRootPath = u"Software\\Quorvex\\PSPlugIn";
inline constexpr const WCHAR* kVendorKeyPath = u"Software\\Quorvex";
inline constexpr const WCHAR* kWatermarksKeyName = u"Watermarks";
inline constexpr const WCHAR* kWatermarkCounterName = u"NumberOfWaterMarks";

// "Software\Quorvex\PSPlugIn\<driver name>"; nothing for a null name or when memory runs out.
std::optional<std::u16string> DriverKeyPath(const WCHAR* driverName);

// The printer's driver name as the spooler reports it (PRINTER_INFO_2 pDriverName).
std::optional<std::u16string> DriverNameForPrinter(HANDLE printer);
std::optional<std::u16string> DriverKeyPathForPrinter(HANDLE printer);

HKEY OpenDriverKeyForRead(HANDLE printer);   // KEY_READ, never creates
HKEY OpenDriverKeyForWrite(HANDLE printer);  // KEY_WRITE, never creates
HKEY CreateDriverKey(HANDLE printer);        // created or opened with KEY_WRITE
HKEY OpenWatermarksKeyForRead(HANDLE printer);
HKEY OpenWatermarksKeyForWrite(HANDLE printer);  // never creates
HKEY CreateWatermarksKey(HANDLE printer);
// The same for a driver named directly (the driver events carry a name, not a printer).
HKEY CreateWatermarksKeyForDriver(const WCHAR* driverName);

}  // namespace panelkit
