// Comparison of 8-bit keywords of the printer description without regard to (ASCII) case.
#pragma once

#include <string_view>

namespace panelkit {

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace panelkit
