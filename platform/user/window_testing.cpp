/*
 * Lets a test thread drive and inspect windows that belong to other threads. Each action delivers
 * its input and then waits in Settle until the window's thread has caught up, so a read that
 * follows sees the result. Reads and pictures go through OnWindowThread, which runs them on the
 * thread that owns the window.
 */
#include "user/window_testing.h"

#include <winuser.h>

#include <chrono>
#include <future>
#include <thread>

#include "gdi/raster_dc.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_painting.h"
#include "user/window_state_builder.h"

namespace qvx::user {
int Beeps();
}  // namespace qvx::user

namespace qvx::user::testing {

namespace {

// The longest an action waits for the window's thread; after that it returns false instead of
// hanging the test.
constexpr auto kSettle = std::chrono::seconds(20);

// Waits until the window's thread has handled everything queued so far and reported what changed
// (or the window is gone).
bool Settle(HWND window, bool delivered) {
  if (!delivered) return false;
  const std::shared_ptr<Window> found = FindWindow(window);
  // A window that is already gone counts as settled, since closing it may be just what the input
  // did.
  if (found == nullptr || found->thread == nullptr) return true;
  // The window's own thread cannot wait here: the posted task would need that same thread, and the
  // wait would run to its limit.
  if (found->thread == CurrentQueue()) return true;
  // Signalled when the task runs, or when it is dropped because the thread ended first.
  struct Signal {
    std::promise<void> done;
    ~Signal() { done.set_value(); }
  };
  auto signal = std::make_shared<Signal>();
  // The future is taken before the signal moves into the task. From then on the task holds the
  // only reference, so running it or discarding it ends the wait.
  std::future<void> handled = signal->done.get_future();
  // The changes it made reach the display before the wait ends, as they would before the thread
  // waits for more input.
  found->thread->PostTask([thread = found->thread, signal = std::move(signal)]() mutable {
    thread->Flush();
    signal.reset();
  });
  return handled.wait_for(kSettle) == std::future_status::ready;
}

// Gives a default T when the window or its thread is gone, so a caller cannot tell that from a
// real default value. The lambda refers to locals here, so Call must not return before it has run.
template <typename T, typename F>
T OnWindowThread(HWND window, F read) {
  const std::shared_ptr<Window> found = FindWindow(window);
  T result{};
  if (found == nullptr || found->thread == nullptr) return result;
  found->thread->Call([&] {
    result = read();
    return LRESULT{0};
  });
  return result;
}

}  // namespace

// Looks at least once, even with a timeout of 0, then again about every 2 ms. The steady clock
// keeps the deadline right when the system time changes.
HWND WaitForWindow(const std::u16string& caption, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    for (HWND top : TopLevelWindows())
      if (IsWindowVisible(top) && TextOf(top) == caption && !IsDesktop(top)) return top;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

HWND FindControl(HWND top, int id) {
  for (HWND control : Descendants(top))
    if (GetDlgCtrlID(control) == id && (GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) == 0) return control;
  return nullptr;
}

HWND FindControlByName(HWND top, const std::u16string& name, const std::string& kind) {
  return OnWindowThread<HWND>(top, [&]() -> HWND {
    HWND hidden = nullptr;
    for (const ControlState& control : BuildWindowState(top).controls) {
      if (control.accessibleName != name || (!kind.empty() && control.kind != kind)) continue;
      if (control.visible) return control.handle;
      // The first hidden match is only a fallback. When two pages both have a "Name:" edit, the
      // one on the page being shown wins, wherever it stands in the list.
      if (hidden == nullptr) hidden = control.handle;
    }
    return hidden;
  });
}

bool Click(HWND control) { return Settle(control, DeliverClick(control)); }
bool DoubleClick(HWND control, int item) { return Settle(control, DeliverDoubleClick(control, item)); }
bool Type(HWND control, const std::u16string& text) { return Settle(control, DeliverText(control, text)); }
bool Choose(HWND control, const std::vector<int>& indices) { return Settle(control, DeliverSelect(control, indices)); }
bool PressKey(HWND window, UINT virtualKey, bool shift, bool alt) {
  return Settle(window, DeliverKey(window, virtualKey, shift, alt));
}
bool Focus(HWND control) { return Settle(control, DeliverFocus(control)); }
bool Close(HWND top) { return Settle(top, DeliverClose(top)); }

ControlState ReadControl(HWND control) {
  return OnWindowThread<ControlState>(control, [&] { return BuildControlState(control); });
}

WindowState ReadWindow(HWND top) {
  return OnWindowThread<WindowState>(top, [&] { return BuildWindowState(top); });
}

bool SaveWindowPng(HWND top, const std::filesystem::path& file) {
  return OnWindowThread<bool>(top, [&] {
    const HDC picture = PictureOf(top);
    if (picture == nullptr) return false;
    const bool saved = gdi::SaveRasterPng(picture, file);
    // PictureOf leaves the raster context to its caller, so it is deleted whether or not the file
    // was written.
    DeleteDC(picture);
    return saved;
  });
}

int BeepCount() { return Beeps(); }

}  // namespace qvx::user::testing
