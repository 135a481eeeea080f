// What a person sees of a top-level window, built for the display and the test interface:
// controls with their kinds, accessible names, states and pictures. Internal.
#pragma once

#include <windef.h>

#include <string>
#include <vector>

#include "user/display_backend.h"

namespace qvx::user {

// On the window's own thread.
WindowState BuildWindowState(HWND top);
ControlState BuildControlState(HWND control);
// The kind the display shows a control as ("button", "edit", ...).
std::string KindOf(HWND control);
// A text as the accessibility layer reads it: single '&' dropped, "&&" read as '&'.
std::u16string WithoutMnemonics(const std::u16string& text);
// A person's choice of entries, tab or position, by the control's kind.
void ChooseAsAPerson(HWND control, const std::vector<int>& indices);
bool IsDesktop(HWND window);

}  // namespace qvx::user
