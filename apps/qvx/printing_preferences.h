// The printing preferences of the running user for a printer: the full device mode that every job
// starts from, and the plug-in's private record inside it.
#pragma once

#include <wingdi.h>

#include <cstdint>
#include <vector>

#include "plugin_devmode.h"
#include "printer_handle.h"

namespace qvx {

// A full device mode in storage aligned for every section.
class DevmodeBuffer {
 public:
  explicit DevmodeBuffer(size_t bytes) : storage_((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0) {}
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(storage_.data()); }

 private:
  std::vector<uint64_t> storage_;
};

// The user's printing preferences. Throws Failure when the driver cannot give them.
DevmodeBuffer Preferences(Printer& printer);

// Panelkit's record in the device mode; throws Failure when the driver keeps none.
PluginDevmode& PluginRecord(DEVMODEW* devmode);

}  // namespace qvx
