// One message queue per thread that has windows: posted messages and tasks in order, messages
// sent from other threads, timers, and the painting still owed. Internal to the window system.
#pragma once

#include <windef.h>
#include <winuser.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace qvx::user {

class ThreadQueue {
 public:
  ThreadQueue();

  DWORD threadId() const { return threadId_; }

  // A message at the end of the queue.
  void Post(const MSG& message);
  // A task run by the queue's thread in order with the posted messages (input from a display).
  void PostTask(std::function<void()> task);
  // Runs `call` on the queue's thread and waits for it; the waiting thread keeps answering the
  // calls made to it meanwhile, so two threads sending to each other do not lock up.
  LRESULT Call(std::function<LRESULT()> call);
  void Quit(int code);
  // A message the next retrieval returns first (the character a key stroke gives).
  void PostFront(const MSG& message);
  // Reports the windows changed since the last report to the display now.
  void Flush();
  // The thread ended: calls still waiting are answered with 0, later ones at once.
  void Abandon();

  // The next message for `window` (null: any) in [first, last] (0, 0: all), waiting when `wait`
  // is set. False when there was none (not waiting) or the message was WM_QUIT.
  bool Next(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove, bool* quit);

  void SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
  bool KillTimer(HWND window, UINT_PTR id);
  // Drops the timers and queued messages of a window being destroyed.
  void Forget(HWND window);

  void NeedsPaint(HWND window);
  void NeedsReport(HWND top);

  // Per-thread input state.
  HWND focus = nullptr;
  HWND active = nullptr;
  bool shiftDown = false;
  bool controlDown = false;
  bool altDown = false;

 private:
  struct Entry {
    MSG message{};
    std::function<void()> task;
  };
  struct Timer {
    HWND window;
    UINT_PTR id;
    std::chrono::milliseconds elapse;
    std::chrono::steady_clock::time_point due;
    TIMERPROC proc;
  };
  struct CrossCall {
    std::function<LRESULT()> call;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> caller;
  };

  // Runs the calls other threads are waiting on. Called with lock_ held; releases it meanwhile.
  void AnswerCalls(std::unique_lock<std::mutex>& lock);
  // Reports the windows changed since the last report to the display.
  void ReportChanges(std::unique_lock<std::mutex>& lock);
  static bool Matches(const MSG& message, HWND window, UINT first, UINT last);

  DWORD threadId_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Entry> posted_;
  std::deque<std::shared_ptr<CrossCall>> calls_;
  std::vector<Timer> timers_;
  std::vector<HWND> paint_;
  std::set<HWND> report_;
  // When the changes waiting in report_ go to the display even while input is still queued.
  std::chrono::steady_clock::time_point reportBy_{};
  static constexpr std::chrono::milliseconds kReportWithin{16};
  bool dead_ = false;
  bool quit_ = false;
  int quitCode_ = 0;
};

// The calling thread's queue, made on first use.
const std::shared_ptr<ThreadQueue>& CurrentQueue();

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);

// Calls the window procedure: directly on the window's own thread, through its queue otherwise.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_COMMAND with a notification code to the control's parent.
void NotifyParent(HWND control, WORD code);
// Sends WM_NOTIFY with the header filled in; the result is the parent's.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);
// False for input to a window that takes none (disabled, or below a disabled window).
bool DispatchInput(const MSG& message);

}  // namespace qvx::user
