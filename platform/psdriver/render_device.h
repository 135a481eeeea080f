// Enabling the core driver for a printer device context: the printer's driver files and
// description, the job's device mode, the render plug-in from the driver's plug-in
// configuration, and the spooler's job as the output.
#pragma once

#include <wingdi.h>

#include <memory>
#include <string>

#include "psdriver/pdev.h"

namespace qvx::psdriver {

// devmode is a full device mode of this driver. Null when the driver's files or description
// cannot be read or its render plug-in refuses the device; the thread's last error says why.
std::unique_ptr<PsDevice> EnablePrinterDevice(HANDLE printer, std::u16string printerName, const DEVMODEW& devmode);

}  // namespace qvx::psdriver
