// A printer's driver as the core driver's UI side works with it: its description, its plug-ins
// with their device-mode sections, and the full device modes built from them. Internal to the
// platform.
#pragma once

#include <prcomoem.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "psdriver/devmode_layout.h"
#include "psdriver/plugin_host.h"
#include "psdriver/ppd_model.h"

namespace qvx::psdriver {

struct SectionOwner {
  std::unique_ptr<UiPlugin> plugin;
  DWORD size;
};

struct DriverContext {
  std::u16string printerName;
  std::shared_ptr<const PpdModel> model;
  std::u16string helpFile;  // the driver's help, opened by the core pages' Help; may be empty
  std::vector<SectionOwner> sections;  // the plug-ins that keep a section, in entry order
  size_t totalSize = 0;
};

// Nothing when the printer's driver or description cannot be read.
std::optional<DriverContext> OpenDriver(HANDLE printer);

// Defaults for every part; the plug-ins fill their own sections.
DevmodeBuffer BuildDefaults(HANDLE printer, const DriverContext& context);

// Takes what a well-formed source holds into target (built by BuildDefaults for this driver).
void Merge(HANDLE printer, const DriverContext& context, const DEVMODEW* source, DevmodeBuffer& target);

// The printer's PRINTER_INFO_2W in its buffer; empty when the spooler cannot answer.
std::vector<BYTE> PrinterInfo2(HANDLE printer);

// The device mode stored for the printer at one level (9 the user's, 8 the printer's default).
DevmodeBuffer StoredDevmode(HANDLE printer, DWORD level);

}  // namespace qvx::psdriver
