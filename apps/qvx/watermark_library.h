// The current user's watermark library for a printer's driver, as qvx lists and passes it on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "printer_handle.h"

namespace qvx {

// The names in the library, in the store's order; a new user's default watermarks included.
std::vector<std::string> WatermarkNames(Printer& printer);

// One stored watermark, field by field (the fields of a watermark slot of the settings record,
// without the slot's prefix) in text form. Throws Failure when the library has no such name.
std::vector<std::pair<std::string, std::string>> WatermarkFields(Printer& printer, const std::string& name);

}  // namespace qvx
