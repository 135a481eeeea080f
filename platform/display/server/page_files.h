// The files of the desktop page (platform/display/page), built into the server.
#pragma once

#include <string_view>

namespace qvx::display {

// The file's contents; empty for a name that is not one of them.
std::string_view PageFile(std::string_view name);

}  // namespace qvx::display
