// Telling a driver about its installation, its deletion and its printers' initialisation, as the
// spooler itself: the driver's UI module (its config file) is loaded and its DrvDriverEvent or
// DrvPrinterEvent called with the default user's hive as HKEY_CURRENT_USER. Events are
// notifications: a module that cannot be loaded or lacks the entry point changes nothing.
#pragma once

#include <string_view>

#include "spooler/spool_records.h"

namespace qvx::spooler {

// With the driver's level-3 information.
void SendDriverEvent(const DriverRecord& driver, DWORD event);
void SendPrinterEvent(const DriverRecord& driver, std::u16string_view printer, INT event);

}  // namespace qvx::spooler
