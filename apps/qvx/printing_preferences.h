// The printing preferences of the running user for a printer: the full device mode that every job
// starts from, and the plug-in's private record inside it.
#pragma once

#include <wingdi.h>

#include "plugin_devmode.h"
#include "printer_handle.h"
#include "psdriver/devmode_layout.h"

namespace qvx {

// The user's printing preferences, as a full device mode in aligned storage. Throws Failure when
// the driver cannot give them.
psdriver::DevmodeBuffer Preferences(Printer& printer);

// Panelkit's record in the device mode; throws Failure when the driver keeps none.
PluginDevmode& PluginRecord(DEVMODEW* devmode);

}  // namespace qvx
