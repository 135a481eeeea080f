// What a printer's description (PPD file) offers, read with libcups.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// Whether the description has the option (by keyword) for the feature; false when it cannot be read.
bool DescriptionOffers(const std::string& file, std::string_view feature, std::string_view option);

}  // namespace qvx
