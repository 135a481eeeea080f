// The error box a page or dialog shows: waited for, read as a person reads it, and closed.
#pragma once

#include <optional>
#include <string>

#include "user/window_testing.h"

namespace ui_test {

// The message of the error box that comes within timeoutMs (closed with its OK button); none when
// none came.
inline std::optional<std::u16string> ReadAndCloseErrorBox(int timeoutMs) {
  namespace drive = qvx::user::testing;
  const HWND box = drive::WaitForWindow(u"Error", timeoutMs);
  if (box == nullptr) return std::nullopt;
  // The message is the box's longest text; its icon has a short one of its own.
  std::u16string text;
  for (const auto& control : drive::ReadWindow(box).controls)
    if (control.kind == "static" && control.text.size() > text.size()) text = control.text;
  EXPECT_TRUE(drive::Click(drive::FindControlByName(box, u"OK")));
  return text;
}

}  // namespace ui_test
