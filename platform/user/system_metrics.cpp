// GetSystemMetrics: the desktop's size, and whether a display shows this program's windows.
#include <winuser.h>

#include "user/display_link.h"

namespace qvx::user {
int DesktopWidth();
int DesktopHeight();
}  // namespace qvx::user

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN:
      return qvx::user::DesktopWidth();
    case SM_CYSCREEN:
      return qvx::user::DesktopHeight();
    case SM_CMONITORS:
      return qvx::user::DisplayConnected() ? 1 : 0;
    default:
      return 0;
  }
}
