// What the plug-in does when the spooler initialises a printer or installs or deletes the driver.
#pragma once

#include <windef.h>

#include <optional>
#include <string>

namespace panelkit {

// The print processor named after the driver's description file: the file name (after the last
// path separator) up to its first dot, with its last character replaced by 'C'. Nothing when the
// path has no separator followed by a name, the name has no dot after its first character, or the
// text from the first dot on has three characters or fewer.
std::optional<std::u16string> PrintProcessorName(const WCHAR* dataFile);

// PRINTER_EVENT_INITIALIZE assigns the derived print processor: S_FALSE when the printer's record
// was written back, else S_OK. Any other event: S_OK at once.
HRESULT HandlePrinterEvent(const WCHAR* printerName, INT event);
bool AssignPrintProcessor(const WCHAR* printerName);

// DRIVER_EVENT_INITIALIZE seeds the default watermarks; DRIVER_EVENT_DELETE removes every user's
// settings of the driver and the derived print processor. Silent.
void HandleDriverEvent(DWORD event, DWORD level, const BYTE* driverInfo);
void RemoveUserSettings(const WCHAR* driverName);
bool RemoveOtherUsersSettings(const WCHAR* driverName);
void DeleteDerivedPrintProcessor(const WCHAR* dataFile);

}  // namespace panelkit
