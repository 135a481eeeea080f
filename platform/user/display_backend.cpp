/*
 * Joins the window system to a display module loaded at run time. Going out, ReportWindow and
 * ReportDestroyed hand window states to the current backend. Coming in, the Deliver functions turn
 * the display's input into messages and tasks on the thread that owns the window, so their true
 * means queued, not yet acted on. ConnectDisplay loads the module once and passes it a table of
 * these functions, through which it can install its backend with SetDisplayBackend.
 */
#include "user/display_backend.h"

#include <dlfcn.h>
#include <winuser.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "base/state_root.h"
#include "user/controls.h"
#include "user/display_link.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_state_builder.h"

namespace qvx::user {

namespace {

std::mutex backendLock;
// Guarded by backendLock, but Backend returns the bare pointer and calls on it run after the lock
// is released, so a backend must outlive calls already under way.
DisplayBackend* backend = nullptr;

DisplayBackend* Backend() {
  std::lock_guard guard(backendLock);
  return backend;
}

std::shared_ptr<ThreadQueue> ThreadOf(HWND window) {
  const std::shared_ptr<Window> found = FindWindow(window);
  return found == nullptr ? nullptr : found->thread;
}

void PostMessageTo(const std::shared_ptr<ThreadQueue>& thread, HWND window, UINT message, WPARAM wParam,
                   LPARAM lParam) {
  thread->Post(MSG{window, message, wParam, lParam, 0, {}});
}

// A client rectangle starts at 0,0, so halving its right and bottom gives the centre: 80 by 24
// makes (40, 12).
LPARAM CentreOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return MAKELPARAM(client.right / 2, client.bottom / 2);
}

// The window a key goes to: the thread's focus when it lies in the same top-level window.
HWND KeyTarget(HWND given) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(given);
  if (thread == nullptr) return given;
  // A focus in another top-level window is ignored, so a key meant for one window does not end up
  // in another of the same thread.
  const HWND focus = thread->focus;
  return focus != nullptr && RootOf(focus) == RootOf(given) ? focus : given;
}

}  // namespace

void SetDisplayBackend(DisplayBackend* next) {
  {
    std::lock_guard guard(backendLock);
    backend = next;
  }
  // Clearing the mark makes the next report of each window a WindowShown, since the new backend
  // knows none of them yet.
  for (HWND top : TopLevelWindows()) {
    const std::shared_ptr<Window> window = FindWindow(top);
    if (window == nullptr || window->thread == nullptr) continue;
    {
      WindowGuard guard(WindowLock());
      window->shownToDisplay = false;
    }
    window->thread->NeedsReport(top);
    // The task does no work; only its posting to the window's thread matters, after the report has
    // been asked for.
    window->thread->PostTask([] {});
  }
}

void ReportWindow(HWND top) {
  DisplayBackend* display = Backend();
  const std::shared_ptr<Window> window = FindWindow(top);
  if (display == nullptr || window == nullptr || window->destroying || IsDesktop(top)) return;
  const WindowState state = BuildWindowState(top);
  bool first = false;
  {
    // The lock covers only the mark, and the backend is called after its release. A window that
    // has never been visible is not announced; once it has been, hiding it is reported as a
    // change.
    WindowGuard guard(WindowLock());
    if (!window->shownToDisplay && !state.visible) return;
    first = !window->shownToDisplay;
    window->shownToDisplay = true;
  }
  if (first)
    display->WindowShown(state);
  else
    display->WindowChanged(state);
}

void ReportDestroyed(HWND top) {
  if (DisplayBackend* display = Backend()) display->WindowDestroyed(top);
}

void ConnectDisplay() {
  static std::once_flag once;
  // The attempt is made once per process: a socket or library missing at the first call is not
  // looked for again.
  std::call_once(once, [] {
    std::error_code error;
    if (!std::filesystem::exists(base::StateRoot() / "display" / "socket", error)) return;
    Dl_info self{};
    // Asks the loader which binary holds this very function, so the module is taken from the same
    // directory and not from the library search path.
    if (dladdr(reinterpret_cast<void*>(&ConnectDisplay), &self) == 0 || self.dli_fname == nullptr) return;
    const std::filesystem::path module = std::filesystem::path(self.dli_fname).parent_path() / "libqvxdisplay.so";
    // The handle is never closed, so the module's code stays mapped for as long as its backend may
    // be called. RTLD_LOCAL keeps its symbols private, which is why the entry is fetched with
    // dlsym.
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    static constexpr DisplaySeam kSeam{&SetDisplayBackend, &SetDesktopSize, &ReadWindowState, &DeliverClick,
                                       &DeliverText,       &DeliverKey,     &DeliverSelect,   &DeliverMove,
                                       &DeliverClose,      &DeliverFocus,   &DeliverDoubleClick,
                                       &DeliverTextSelection};
    if (auto attach = reinterpret_cast<DisplayAttach>(dlsym(library, kDisplayAttachEntry))) attach(kSeam);
  });
}

bool DisplayConnected() {
  ConnectDisplay();
  return Backend() != nullptr;
}

bool ReadWindowState(HWND top, WindowState* state) {
  const std::shared_ptr<Window> window = FindWindow(top);
  if (window == nullptr || state == nullptr || (window->style & WS_CHILD) != 0 || window->thread == nullptr) return false;
  // The lambda writes through references to this call's arguments, so it depends on Call returning
  // only after the lambda has run.
  window->thread->Call([&] {
    *state = BuildWindowState(top);
    return LRESULT{0};
  });
  return true;
}

bool DeliverClick(HWND control) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(control);
  if (thread == nullptr) return false;
  // For mouse messages wParam tells which buttons are down after the event, so the press carries
  // MK_LBUTTON and the release 0.
  PostMessageTo(thread, control, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(control));
  PostMessageTo(thread, control, WM_LBUTTONUP, 0, CentreOf(control));
  return true;
}

bool DeliverDoubleClick(HWND control, int item) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(control);
  if (thread == nullptr) return false;
  // Where the entry lies is asked on the window's own thread; the clicks then queue as others do.
  LPARAM at = 0;
  thread->Call([&] {
    at = CentreOf(control);
    RECT entry{};
    // Only a list box entry has a place of its own; a negative item, another kind of control or
    // LB_ERR keeps the centre. An entry from (0, 16) to (100, 32) is clicked at (50, 24).
    if (item >= 0 && KindOf(control) == "listbox" &&
        Send(control, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)) != LB_ERR)
      at = MAKELPARAM((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
    return LRESULT{0};
  });
  PostMessageTo(thread, control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageTo(thread, control, WM_LBUTTONUP, 0, at);
  // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN,
  // after a complete first click.
  PostMessageTo(thread, control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageTo(thread, control, WM_LBUTTONUP, 0, at);
  return true;
}

bool DeliverText(HWND control, const std::u16string& text) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(control);
  if (thread == nullptr) return false;
  // Posted ahead of the characters, so that the control can take the focus before the typing
  // arrives.
  thread->PostTask([control] {
    if (GetFocus() != control && TakesInput(control)) SetFocus(control);
  });
  // One message goes out per UTF-16 unit, so a character outside the basic plane arrives as two
  // WM_CHARs, its surrogates in order.
  for (char16_t character : text) PostMessageTo(thread, control, WM_CHAR, character, 1);
  return true;
}

bool DeliverKey(HWND focus, UINT virtualKey, bool shift, bool alt) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(focus);
  if (thread == nullptr) return false;
  thread->PostTask([thread, focus, virtualKey, shift, alt] {
    thread->shiftDown = shift;
    thread->altDown = alt;
    const HWND to = KeyTarget(focus);
    // Keys go where the focus is at the moment they are pressed, in order with other input.
    thread->PostFront(MSG{to, alt ? UINT{WM_SYSKEYUP} : UINT{WM_KEYUP}, virtualKey, 0xC0000001, 0, {}});
    // Each PostFront goes ahead of what is queued, so the release is posted first and the press
    // second to come out as press, then release. Under Alt the press also carries bit 29, the flag
    // for Alt held down.
    thread->PostFront(MSG{to, alt ? UINT{WM_SYSKEYDOWN} : UINT{WM_KEYDOWN}, virtualKey, alt ? 0x20000001 : 1, 0, {}});
  });
  // Lets go of the modifiers again. It relies on both key messages, placed at the front, being
  // taken before this task runs.
  thread->PostTask([thread] {
    thread->shiftDown = false;
    thread->altDown = false;
  });
  return true;
}

bool DeliverSelect(HWND control, const std::vector<int>& indices) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(control);
  if (thread == nullptr) return false;
  // The indices are copied into the task, since the caller's vector may be gone by the time it
  // runs.
  thread->PostTask([control, indices] { ChooseAsAPerson(control, indices); });
  return true;
}

bool DeliverMove(HWND top, int x, int y) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(top);
  if (thread == nullptr) return false;
  thread->PostTask([top, x, y] { SetWindowPos(top, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); });
  return true;
}

bool DeliverClose(HWND top) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(top);
  if (thread == nullptr) return false;
  thread->PostTask([top] {
    // TakesInput is asked when the task runs, so the window's state at that moment counts.
    // SC_CLOSE takes the same way as the title bar's close button, and the window procedure can
    // still refuse it.
    if (TakesInput(top)) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  return true;
}

bool DeliverFocus(HWND control) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(control);
  if (thread == nullptr) return false;
  thread->PostTask([control] {
    if (TakesInput(control)) SetFocus(control);
  });
  return true;
}

bool DeliverTextSelection(HWND control, int from, int to) {
  const std::shared_ptr<ThreadQueue> thread = ThreadOf(control);
  if (thread == nullptr) return false;
  thread->PostTask([control, from, to] {
    if (!TakesInput(control)) return;
    const std::string kind = KindOf(control);
    // EM_SETSEL takes the two positions separately, while CB_SETEDITSEL packs them into one value:
    // 2 and 5 become 0x00050002. Other kinds of control ignore the request, although true was
    // already returned.
    if (kind == "edit") Send(control, EM_SETSEL, static_cast<WPARAM>(from), to);
    else if (kind == "combobox") Send(control, CB_SETEDITSEL, 0, MAKELPARAM(from, to));
  });
  return true;
}

}  // namespace qvx::user
