// Driving windows without a display, as a test does: find a window or control, act on it as a
// person would (each call returns once the window's thread has handled the input), read what a
// person would see, and save a window's picture.
#pragma once

#include <windef.h>

#include <filesystem>
#include <string>
#include <vector>

#include "user/display_backend.h"

namespace qvx::user::testing {

// A visible top-level window with this caption, waited for up to `timeoutMs`; null when none came.
HWND WaitForWindow(const std::u16string& caption, int timeoutMs = 5000);
// A control below `top` (page controls included) by its identifier, or by its accessible name
// and, when given, its kind ("edit", "checkbox", ...); a visible one before a hidden one. Null
// when there is none.
HWND FindControl(HWND top, int id);
HWND FindControlByName(HWND top, const std::u16string& name, const std::string& kind = {});

bool Click(HWND control);
// On a list box's entry by index; item -1 (or another control) on the control's middle.
bool DoubleClick(HWND control, int item = -1);
bool Type(HWND control, const std::u16string& text);
// Entries of a list or combo box, a tab, a trackbar or up-down position.
bool Choose(HWND control, const std::vector<int>& indices);
// A key pressed on the window with the focus in `window`'s top-level window.
bool PressKey(HWND window, UINT virtualKey, bool shift = false, bool alt = false);
bool Focus(HWND control);
bool Close(HWND top);

ControlState ReadControl(HWND control);
WindowState ReadWindow(HWND top);
bool SaveWindowPng(HWND top, const std::filesystem::path& file);

// Times MessageBeep has sounded in this process (a refused key, a full edit box).
int BeepCount();

}  // namespace qvx::user::testing
