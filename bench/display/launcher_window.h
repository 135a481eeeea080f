// The small window a display benchmark's program shows: its "&Open" button runs what is measured
// (a modal dialog or sheet owned by the window), Cancel ends the program.
#pragma once

#include <windef.h>

#include <functional>
#include <string>

// Shows the window captioned caption until Cancel; open runs on every press of "Open".
void RunLauncher(const std::u16string& caption, const std::function<void(HWND owner)>& open);
