/*
 * Runs a blocking modal call on a thread of its own and hands its return value over through a
 * shared future, which Ended polls and Result reads. The constructor returns once the thread has
 * reported its kernel thread id. The destructor uses that id to pick out the thread's visible
 * windows and closes the front one, round after round, so that nested loops end from the top down
 * before the join.
 */
#include "modal_run.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <winuser.h>

#include <chrono>

#include "user/display_backend.h"

namespace {

struct Windows {
  DWORD thread;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM context) {
  auto* windows = reinterpret_cast<Windows*>(context);
  if (GetWindowThreadProcessId(window, nullptr) == windows->thread && IsWindowVisible(window))
    windows->found.push_back(window);
  return TRUE;
}

}  // namespace

ModalRun::ModalRun(std::function<INT_PTR()> body) : ended_(result_.get_future().share()) {
  std::future<DWORD> started = started_.get_future();
  thread_ = std::thread([this, body = std::move(body)] {
    // Reported before body runs, because body blocks until the modal window closes and the
    // constructor is waiting for the id.
    started_.set_value(static_cast<DWORD>(syscall(SYS_gettid)));
    result_.set_value(body());
  });
  threadId_ = started.get();
}

ModalRun::~ModalRun() {
  // At most 50 rounds of up to 100 ms each, about 5 s; a dialog with a message box above it needs
  // at least two.
  for (int attempt = 0; attempt < 50 && !Ended(0); ++attempt) {
    Windows windows{threadId_, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    // The newest window is the one that takes input; closing it lets the one below end too.
    if (!windows.found.empty()) qvx::user::DeliverClose(windows.found.front());
    Ended(100);
  }
  thread_.join();
}

INT_PTR ModalRun::Result() { return Ended(20000) ? ended_.get() : -2; }

bool ModalRun::Ended(int milliseconds) {
  return ended_.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}
