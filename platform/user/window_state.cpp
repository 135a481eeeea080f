// Showing, enabling, focus and activation.
#include <winerror.h>

#include "user/display_link.h"
#include "user/message_queue.h"
#include "user/window.h"

using namespace qvx::user;

namespace {

// Climbs from the window to its first ancestor without WS_CHILD, and one disabled window on the
// way is enough for false. An enabled edit box in a disabled dialog is thus not enabled here. An
// unknown handle gives true, which is why TakesInput looks the window up first.
bool Enabled(HWND handle) {
  WindowGuard guard(WindowLock());
  for (std::shared_ptr<Window> at = FindWindow(handle); at != nullptr; at = FindWindow(at->parent)) {
    if ((at->style & WS_DISABLED) != 0) return false;
    if ((at->style & WS_CHILD) == 0) break;
  }
  return true;
}

}  // namespace

namespace qvx::user {

// True when a window and every window above it are enabled: only then does it take input.
bool TakesInput(HWND window) { return FindWindow(window) != nullptr && Enabled(window); }

}  // namespace qvx::user

extern "C" {

// Every command except SW_HIDE simply sets the visible bit; the exact command matters only for
// activation. The result is the earlier visibility, not success.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return FALSE;
  const bool show = nCmdShow != SW_HIDE;
  bool wasVisible = false;
  {
    WindowGuard guard(WindowLock());
    wasVisible = (window->style & WS_VISIBLE) != 0;
    if (show)
      window->style |= WS_VISIBLE;
    else
      window->style &= ~WS_VISIBLE;
  }
  // Messages, notices and activation follow only a real change, so showing a visible window again
  // does not activate it. They run after the lock is released, because a window procedure can call
  // back into these functions.
  if (wasVisible != show) {
    Send(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    Changed(hWnd);
    const bool topLevel = (window->style & WS_CHILD) == 0;
    if (topLevel && show) {
      ConnectDisplay();
      if (nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE)
        SetActiveWindow(hWnd);
    }
    if (!show && window->thread != nullptr && window->thread->focus != nullptr &&
        (window->thread->focus == hWnd || IsDescendant(hWnd, window->thread->focus)))
      SetFocus(nullptr);
  }
  return wasVisible ? TRUE : FALSE;
}

// Needs the visible bit on the window and on each parent up to the top-level one, so a control on
// a hidden page is not visible although its own bit is set. Owners do not count.
BOOL WINAPI IsWindowVisible(HWND hWnd) {
  WindowGuard guard(WindowLock());
  std::shared_ptr<Window> at = FindWindow(hWnd);
  if (at == nullptr) return FALSE;
  for (; at != nullptr; at = (at->style & WS_CHILD) != 0 ? FindWindow(at->parent) : nullptr)
    if ((at->style & WS_VISIBLE) == 0) return FALSE;
  return TRUE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return FALSE;
  bool wasDisabled = false;
  {
    WindowGuard guard(WindowLock());
    wasDisabled = (window->style & WS_DISABLED) != 0;
    if (bEnable != FALSE)
      window->style &= ~WS_DISABLED;
    else
      window->style |= WS_DISABLED;
  }
  // Equal values mean a change: a disabled window being enabled (true, true) or an enabled one
  // being disabled (false, false). The other two pairs leave the state as it was and send nothing.
  if (wasDisabled == (bEnable != FALSE)) {
    Send(hWnd, WM_ENABLE, bEnable, 0);
    Changed(hWnd);
    const std::shared_ptr<ThreadQueue>& thread = window->thread;
    if (bEnable == FALSE && thread != nullptr &&
        (thread->focus == hWnd || IsDescendant(hWnd, thread->focus)))
      SetFocus(nullptr);
  }
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit alone, so a control in a disabled dialog can still report TRUE.
// TakesInput is the question that includes the parents.
BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  const std::shared_ptr<Window> window = FindWindow(hWnd);
  if (window == nullptr) return FALSE;
  WindowGuard guard(WindowLock());
  return (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// Null takes the focus from whatever has it. A null result can mean a refusal or that nothing had
// the focus before.
HWND WINAPI SetFocus(HWND hWnd) {
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  if (hWnd != nullptr) {
    const std::shared_ptr<Window> window = CheckWindow(hWnd);
    if (window == nullptr) return nullptr;
    if (window->thread != queue) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return nullptr;
    }
    if (!Enabled(hWnd)) return nullptr;
  }
  const HWND old = queue->focus;
  if (old == hWnd) return old;
  // Stored before any message goes out, so a WM_KILLFOCUS handler that calls GetFocus already sees
  // the new window.
  queue->focus = hWnd;
  if (old != nullptr && IsWindow(old)) {
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    Changed(old);
  }
  // The WM_KILLFOCUS handler may have moved the focus elsewhere. In that case this window must not
  // be told that it has it.
  if (hWnd != nullptr && queue->focus == hWnd) {
    const HWND root = RootOf(hWnd);
    if (queue->active != root) SetActiveWindow(root);
    Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    Changed(hWnd);
  }
  return old;
}

HWND WINAPI GetFocus() { return CurrentQueue()->focus; }

HWND WINAPI GetActiveWindow() { return CurrentQueue()->active; }

HWND WINAPI SetActiveWindow(HWND hWnd) {
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  const HWND old = queue->active;
  if (hWnd != nullptr && CheckWindow(hWnd) == nullptr) return nullptr;
  // Activation belongs to top-level windows, so a control's handle stands for its root. If that
  // root is already active, no message is sent.
  const HWND root = hWnd != nullptr ? RootOf(hWnd) : nullptr;
  if (old == root) return old;
  queue->active = root;
  if (old != nullptr && IsWindow(old)) Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(root));
  if (root != nullptr) Send(root, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  return old;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  if (CheckWindow(hWnd) == nullptr) return FALSE;
  SetActiveWindow(hWnd);
  return TRUE;
}

// The foreground window is the calling thread's active window, so the answer is null while that
// thread has none.
HWND WINAPI GetForegroundWindow() { return CurrentQueue()->active; }

}  // extern "C"
