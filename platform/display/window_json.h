// A window's state as the display's wire protocol carries it: one JSON object, text in UTF-8,
// pictures as base64 PNG. Written straight into a string, as a window's state goes out on every
// change.
#pragma once

#include <string>
#include <vector>

#include "user/display_backend.h"

namespace qvx::display {

std::string WindowJson(const user::WindowState& window);

std::string Base64(const std::vector<unsigned char>& bytes);

}  // namespace qvx::display
