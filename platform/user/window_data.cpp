// A window's long values (style, identifier, user data, procedure, extra bytes, a dialog's
// result and user value) and its text.
#include <winerror.h>

#include <algorithm>
#include <cstring>

#include "user/dialog_state.h"
#include "user/message_queue.h"
#include "user/window.h"

using namespace qvx::user;

namespace {

// This is also a value a slot may really hold, so the return value alone does not tell a caller
// that a call failed.
constexpr LONG_PTR kFailed = 0;

LONG_PTR Fail(DWORD error) {
  SetLastError(error);
  return kFailed;
}

// A dialog's own slots sit where the platform lays them out in a dialog's extra bytes.
LONG_PTR* DialogSlot(Window& window, int index) {
  // Without dialog state there are no such slots, and the same offsets fall through to the
  // window's ordinary extra bytes.
  if (window.dialog == nullptr) return nullptr;
  switch (index) {
    case DWLP_MSGRESULT: return &window.dialog->msgResult;
    case DWLP_USER: return &window.dialog->user;
    default: return nullptr;
  }
}

// Expects the caller to hold the window lock. The outcome goes through `ok` because 0 is a
// legitimate value for many slots.
LONG_PTR Read(Window& window, int index, bool* ok) {
  *ok = true;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window.proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window.instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>((window.style & WS_CHILD) != 0 ? window.parent : window.owner);
    case GWLP_ID: return window.id;
    // The cast through LONG sign-extends: on a 64-bit build a style of 0x80000000 reads as
    // -2147483648, so callers should test bits and not compare the whole value.
    case GWL_STYLE: return static_cast<LONG>(window.style);
    case GWL_EXSTYLE: return static_cast<LONG>(window.exStyle);
    case GWLP_USERDATA: return window.userData;
    default: break;
  }
  // Dialog slots are tried before the extra bytes, so in a dialog they hide whatever `extra` holds
  // at the same offsets.
  if (index == DWLP_DLGPROC && window.dialog != nullptr) return reinterpret_cast<LONG_PTR>(window.dialog->proc);
  if (LONG_PTR* slot = DialogSlot(window, index)) return *slot;
  // The whole value has to fit. With 8-byte values and 16 extra bytes, index 8 passes (8 + 8 <=
  // 16) and index 9 does not. The sign test comes first because a negative index cast to size_t
  // would turn huge.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window.extra.size()) {
    LONG_PTR value = 0;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&value, window.extra.data() + index, sizeof value);
    return value;
  }
  *ok = false;
  return 0;
}

}  // namespace

extern "C" {

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return kFailed;
  WindowGuard guard(WindowLock());
  bool ok = false;
  const LONG_PTR value = Read(*window, nIndex, &ok);
  return ok ? value : Fail(ERROR_INVALID_INDEX);
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return kFailed;
  LONG_PTR previous = 0;
  bool restyled = false;
  {
    WindowGuard guard(WindowLock());
    bool ok = false;
    // Besides fetching the old value, this validates the index for the switch below; nothing is
    // written when it fails.
    previous = Read(*window, nIndex, &ok);
    if (!ok) return Fail(ERROR_INVALID_INDEX);
    switch (nIndex) {
      case GWLP_WNDPROC:
        // A null procedure is refused before anything is stored, so the window keeps the one it
        // has.
        if (dwNewLong == 0) return Fail(ERROR_INVALID_PARAMETER);
        window->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
      case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(dwNewLong); break;
      case GWLP_HWNDPARENT:
        if ((window->style & WS_CHILD) == 0) window->owner = reinterpret_cast<HWND>(dwNewLong);
        break;
      case GWLP_ID: window->id = dwNewLong; break;
      case GWL_STYLE:
        window->style = static_cast<DWORD>(dwNewLong);
        restyled = true;
        break;
      case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(dwNewLong);
        restyled = true;
        break;
      case GWLP_USERDATA: window->userData = dwNewLong; break;
      default:
        if (nIndex == DWLP_DLGPROC && window->dialog != nullptr) {
          window->dialog->proc = reinterpret_cast<DLGPROC>(dwNewLong);
        } else if (LONG_PTR* slot = DialogSlot(*window, nIndex)) {
          *slot = dwNewLong;
        } else {
          // In bounds because Read accepted this index, and it does so here only after checking it
          // against the size of `extra`.
          std::memcpy(window->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
        }
    }
  }
  // The previous value may itself be 0: a caller tells success by a last error of 0.
  SetLastError(0);
  // Runs once the guard's scope has ended, so the lock taken here is not held while the change is
  // announced.
  if (restyled) Changed(hWnd);
  return previous;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex)); }

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return 0;
  WindowGuard guard(WindowLock());
  // Only a child's `id` counts as a control identifier; other windows report 0.
  return (window->style & WS_CHILD) != 0 ? static_cast<int>(window->id) : 0;
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  // A null string is sent as empty text, so the receiving procedure gets a valid pointer either
  // way.
  return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : u"")) != FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  // Terminated before the checks, so a caller that ignores a failure still finds an empty string
  // in its buffer.
  if (lpString != nullptr && nMaxCount > 0) lpString[0] = 0;
  if (CheckWindow(hWnd) == nullptr || lpString == nullptr || nMaxCount <= 0) return 0;
  return static_cast<int>(Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
  if (CheckWindow(hWnd) == nullptr) return 0;
  return static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

}  // extern "C"
