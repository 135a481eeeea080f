// A window's state as the display's wire protocol carries it (JSON, text in UTF-8, pictures as
// base64 PNG).
#pragma once

#include <nlohmann/json.hpp>

#include "user/display_backend.h"

namespace qvx::display {

nlohmann::json WindowJson(const user::WindowState& window);

std::string Base64(const std::vector<unsigned char>& bytes);

}  // namespace qvx::display
