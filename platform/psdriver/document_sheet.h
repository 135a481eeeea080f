// The core driver's two sheets on the common property-sheet UI: the document sheet ("PRINTER
// Printing Preferences": Layout, Paper/Quality, Advanced and the plug-ins' pages) and the device
// sheet ("PRINTER Properties": the installable options and the port, and the plug-ins' pages).
// Internal to the platform.
#pragma once

#include <windef.h>

#include "psdriver/driver_context.h"

namespace qvx::psdriver {

// Shows devmode's settings; OK or Apply writes them into devmode and stores them as the user's
// printing preferences. IDOK or IDCANCEL as the sheet was closed; -1 when it could not be shown.
// With noPermission the pages show the settings and change nothing.
LONG ShowDocumentSheet(HWND owner, HANDLE printer, DriverContext& context, DevmodeBuffer& devmode, bool noPermission);

// The device sheet over the printer's stored defaults; OK or Apply stores the changed options.
LONG ShowDeviceSheet(HWND owner, HANDLE printer, DriverContext& context, bool noPermission);

}  // namespace qvx::psdriver
