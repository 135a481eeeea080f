// The printer description of a CUPS queue for one of the driver's printers: the printer's own
// description with its CUPS filter lines replaced by the queue's filter, plus the plug-ins'
// settings as options a print dialog shows (queue_options.h).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qvx {

// A watermark of the user's library with its fields in text form (watermark_library.h).
struct QueueWatermark {
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
};

// The description for printerDescription (a PPD file). Throws Failure when libcups cannot read it.
std::string MakeQueueDescription(const std::filesystem::path& printerDescription,
                                 const std::vector<QueueWatermark>& watermarks);

}  // namespace qvx
