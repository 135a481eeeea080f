// A person's input as the display server forwards it: one JSON message, turned into the window
// system's Deliver* call for it.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>

#include <windef.h>

#include "user/display_backend.h"

namespace qvx::display {

// Whether `control` is `top` or one of the controls this program reported for its top-level
// window `top`: input may reach only what the display was shown.
using ShownCheck = std::function<bool(HWND top, HWND control)>;

// False for a message that is not well-formed input for a shown window, or that the window
// system refused.
bool DispatchInput(const nlohmann::json& message, const user::DisplaySeam& seam, const ShownCheck& shown);

}  // namespace qvx::display
