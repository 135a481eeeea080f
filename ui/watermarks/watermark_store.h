// The current user's library of named watermarks for a printer's driver: one REG_BINARY value of
// 704 bytes (a whole WatermarkSpec) per watermark in the driver key's "Watermarks" subkey, named
// by the watermark's name (compared without regard to case), in the registry's enumeration order.
// A printer is the handle the core driver passes to the plug-in.
#pragma once

#include <windef.h>

#include "plugin_devmode.h"

namespace panelkit {

// True when the named value (1 to 704 bytes) was read over a defaulted record. A missing value
// or one of more than 704 bytes leaves record untouched.
bool ReadWatermark(HANDLE printer, const WCHAR* name, WatermarkSpec* record);
bool WatermarkExists(HANDLE printer, const WCHAR* name);
// Adds or replaces the record under its own name; a new name raises the counter by one.
bool SaveWatermark(HANDLE printer, const WatermarkSpec* record);
// Lowers the counter by one when the value was deleted.
bool DeleteWatermark(HANDLE printer, const WCHAR* name);
// By enumeration, never from the counter; 0 when the library cannot be read.
DWORD CountWatermarks(HANDLE printer);

// "NumberOfWaterMarks", 0 when it cannot be read.
DWORD ReadWatermarkCounter(HANDLE printer);
bool WriteWatermarkCounter(HANDLE printer, DWORD count);

// Writes the four default watermarks for the driver below HKEY_CURRENT_USER; the counter is left
// alone. Failures are silent.
void SeedDefaultWatermarks(const WCHAR* driverName);
bool WriteSeedWatermark(const WCHAR* driverName, const WatermarkSpec* record);

// The first use of the driver's settings by a user without any: copies the default user's
// (HKEY_USERS\.DEFAULT) driver key and its library. True when a value was copied.
bool CopyDefaultUserSettings(HANDLE printer);

}  // namespace panelkit
