// How the window system reaches the display, if one is attached. Internal to the window system.
#pragma once

#include <windef.h>

namespace qvx::user {

// Tells the display that a top-level window was shown or changed (on the window's thread).
void ReportWindow(HWND top);
void ReportDestroyed(HWND top);
// Loads the display module once, when a display server runs for this state root.
void ConnectDisplay();
// Whether a display shows this process's windows (connecting first when a server runs).
bool DisplayConnected();

}  // namespace qvx::user
