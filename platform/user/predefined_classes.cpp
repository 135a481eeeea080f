// The platform's own window classes, registered once for the process.
#include <commctrl.h>

#include <mutex>

#include "user/controls.h"
#include "user/window.h"

namespace qvx::user {

void RegisterPredefinedClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterUpDownClass();
    RegisterTrackbarClass();
    RegisterListViewClass();
    RegisterTabClass();
  });
}

}  // namespace qvx::user

extern "C" {

// The control classes are always there; initialising them only confirms it.
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  qvx::user::RegisterPredefinedClasses();
  return TRUE;
}

void WINAPI InitCommonControls() { qvx::user::RegisterPredefinedClasses(); }

}  // extern "C"
