/*
 * Gives each thread its own message queue and builds the Win32 message, timer and key-state calls
 * on top of it. Other threads add posted messages, tasks and synchronous calls under the queue's
 * lock and wake its owner, which takes them out in Next. Next answers waiting calls first, then
 * looks at posted entries, the quit flag, due timers and owed paints, and sleeps only when none of
 * these has anything for the caller. The lock is released while calls, tasks and window reports
 * run, because they may come back to the same queue. A queue is made on its thread's first use and
 * abandoned when the thread ends, which releases any thread still waiting on it.
 */
#include "user/message_queue.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <winerror.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "user/display_link.h"
#include "user/window.h"

namespace qvx::user {

bool TakesInput(HWND window);

namespace {

// Finds queues by thread id. The pointers are weak so that the registry does not keep the queue of
// an ended thread alive.
struct QueueRegistry {
  std::mutex lock;
  std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueRegistry& Registry() {
  static auto* registry = new QueueRegistry;  // outlives every thread's queue
  return *registry;
}

// The thread's queue; when the thread ends, calls still waiting on it are answered with 0.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder();
};

// Destroyed when its thread exits; that is what triggers Abandon and removes the registry entry.
thread_local QueueHolder holder;

DWORD CurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

// Milliseconds of the steady clock cut to 32 bits, so the value wraps about every 49.7 days.
// Compare two times by unsigned subtraction.
DWORD Now() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
}

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

// Takes the id of the constructing thread, so a queue must be made on the thread it serves, as
// CurrentQueue does.
ThreadQueue::ThreadQueue() : threadId_(CurrentThreadId()) {}

// Messages to an ended thread are dropped silently. The wake-up comes after the lock is released,
// so the woken thread does not block on it at once.
void ThreadQueue::Post(const MSG& message) {
  {
    std::lock_guard guard(lock_);
    if (dead_) return;
    posted_.push_back(Entry{message, nullptr});
  }
  wake_.notify_all();
}

void ThreadQueue::PostTask(std::function<void()> task) {
  {
    // A thread that has ended runs nothing more: the task is dropped here, not kept (it may hold
    // the queue itself).
    std::unique_lock guard(lock_);
    if (dead_) {
      // Unlock first: destroying the task runs the destructors of its captures, which may need
      // this lock. Nothing after that touches the queue, as the task may have held the last
      // reference to it.
      guard.unlock();
      task = nullptr;
      return;
    }
    posted_.push_back(Entry{MSG{}, std::move(task)});
  }
  wake_.notify_all();
}

// Puts a message ahead of everything queued. If the key-down of B is already waiting when A is
// translated, the character of A still arrives before B.
void ThreadQueue::PostFront(const MSG& message) {
  {
    std::lock_guard guard(lock_);
    if (dead_) return;
    posted_.push_front(Entry{message, nullptr});
  }
  wake_.notify_all();
}

// Quitting is a flag, not an entry, so Next reports it only after the matching posted messages are
// used up. A second call replaces the code.
void ThreadQueue::Quit(int code) {
  {
    std::lock_guard guard(lock_);
    quit_ = true;
    quitCode_ = code;
  }
  wake_.notify_all();
}

// On the queue's own thread the call runs directly, since queueing it would wait for itself.
// Otherwise the CrossCall is shared by both threads; its result and done fields are guarded by the
// caller's lock, not the target's. The target's lock is released before the caller's is taken, so
// two threads calling each other never hold both.
LRESULT ThreadQueue::Call(std::function<LRESULT()> call) {
  const std::shared_ptr<ThreadQueue>& caller = CurrentQueue();
  if (caller.get() == this) return call();
  auto cross = std::make_shared<CrossCall>();
  cross->call = std::move(call);
  cross->caller = caller;
  {
    std::lock_guard guard(lock_);
    // Abandon sets dead_ and takes the pending calls under this same lock, so a call is either
    // refused here or answered there, never left waiting.
    if (dead_) return 0;
    calls_.push_back(cross);
  }
  wake_.notify_all();
  std::unique_lock own(caller->lock_);
  while (!cross->done) {
    caller->AnswerCalls(own);
    // AnswerCalls lets go of the lock while it runs a call, so the answer may have come in
    // meanwhile. Without this second test the thread could sleep after its wake-up had already
    // been sent.
    if (!cross->done) caller->wake_.wait(own);
  }
  return cross->result;
}

// Each call is taken off the queue before it runs, and calls_ is read afresh every round, because
// the call may itself retrieve messages or answer other calls on this thread.
void ThreadQueue::AnswerCalls(std::unique_lock<std::mutex>& lock) {
  while (!calls_.empty()) {
    std::shared_ptr<CrossCall> next = std::move(calls_.front());
    calls_.pop_front();
    lock.unlock();
    const LRESULT result = next->call();
    {
      // The waiting thread tests done under its own lock, so the result has to be written under
      // that lock before the wake-up.
      std::lock_guard guard(next->caller->lock_);
      next->result = result;
      next->done = true;
    }
    next->caller->wake_.notify_all();
    lock.lock();
  }
}

// After dead_ is set, new posts, tasks and calls are refused. Calls already waiting are marked
// done without being run, and their result keeps its initial 0.
void ThreadQueue::Abandon() {
  std::deque<std::shared_ptr<CrossCall>> waiting;
  std::deque<Entry> dropped;
  {
    std::lock_guard guard(lock_);
    dead_ = true;
    waiting.swap(calls_);
    dropped.swap(posted_);
  }
  // Dropped outside the lock: a task's captures may reach back into this queue.
  dropped.clear();
  for (const auto& call : waiting) {
    {
      std::lock_guard guard(call->caller->lock_);
      call->done = true;
    }
    call->caller->wake_.notify_all();
  }
}

void ThreadQueue::ReportChanges(std::unique_lock<std::mutex>& lock) {
  if (report_.empty()) return;
  std::set<HWND> changed;
  // Swapped out so that windows that change during the report form the next batch. The lock is
  // dropped for ReportWindow, so callers must not rely on iterators from before this call.
  changed.swap(report_);
  lock.unlock();
  for (HWND top : changed) ReportWindow(top);
  lock.lock();
}

// A window filter also accepts messages for its descendants. The range includes both ends, and (0,
// 0) switches it off.
bool ThreadQueue::Matches(const MSG& message, HWND window, UINT first, UINT last) {
  if (window != nullptr && message.hwnd != window && !IsDescendant(window, message.hwnd)) return false;
  return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// Each pass tries the sources in a fixed order and returns the first match; whenever the lock was
// released for a task or a report, the pass starts again, since the queue may have changed. With
// `wait` set, false can only mean WM_QUIT. Timer and paint messages are not stored but made here
// when nothing more urgent matches.
bool ThreadQueue::Next(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove, bool* quit) {
  *quit = false;
  std::unique_lock lock(lock_);
  for (;;) {
    AnswerCalls(lock);
    // Input still queued is handled first, so a click or a typed word reaches the display as one
    // change; a queue that never empties still reports within a frame.
    if (!report_.empty() && (posted_.empty() || std::chrono::steady_clock::now() >= reportBy_)) ReportChanges(lock);
    bool ranTask = false;
    for (auto at = posted_.begin(); at != posted_.end(); ++at) {
      if (at->task) {
        // Tasks belong to no window and cannot be peeked at, so they stay queued until a retrieval
        // without a window filter that also removes.
        if (window != nullptr || !remove) continue;
        // Moved out and erased before the lock is released: the task may post or retrieve messages
        // itself, which would invalidate the iterator or run the task twice.
        std::function<void()> task = std::move(at->task);
        posted_.erase(at);
        lock.unlock();
        task();
        lock.lock();
        ranTask = true;
        break;
      }
      if (!Matches(at->message, window, first, last)) continue;
      *message = at->message;
      if (remove) posted_.erase(at);
      return true;
    }
    if (ranTask) continue;
    // The window filter does not hold back WM_QUIT, but a message range that leaves it out does. A
    // peek without removal leaves the flag set, so the next retrieval sees it again.
    if (quit_ && (first == 0 || (WM_QUIT >= first && WM_QUIT <= last))) {
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, Now(), {}};
      if (remove) quit_ = false;
      *quit = true;
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    auto nextDue = std::chrono::steady_clock::time_point::max();
    // An overdue timer gives one tick, however many periods were missed, and restarts from now:
    // with a period of 100 ms, due at 1000 and retrieved at 1350, it is next due at 1450. Only
    // matching timers count towards nextDue, so others do not end the wait.
    for (Timer& timer : timers_) {
      const MSG tick{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), Now(), {}};
      if (!Matches(tick, window, first, last)) continue;
      if (timer.due <= now) {
        *message = tick;
        if (remove) timer.due = now + timer.elapse;
        return true;
      }
      nextDue = std::min(nextDue, timer.due);
    }
    // A window is listed once however often it was marked, so many changes lead to one WM_PAINT. A
    // peek without removal keeps it listed.
    for (auto at = paint_.begin(); at != paint_.end(); ++at) {
      const MSG paint{*at, WM_PAINT, 0, 0, Now(), {}};
      if (!Matches(paint, window, first, last)) continue;
      *message = paint;
      if (remove) paint_.erase(at);
      return true;
    }
    // Reached with reports pending when the entries still queued do not match the filter. They go
    // out before the thread sleeps or returns empty-handed, so the display is not left behind.
    if (!report_.empty()) {
      ReportChanges(lock);
      continue;
    }
    if (!wait) return false;
    // No matching timer means no deadline. Spurious wake-ups do no harm, as the loop checks
    // everything again.
    if (nextDue == std::chrono::steady_clock::time_point::max())
      wake_.wait(lock);
    else
      wake_.wait_until(lock, nextDue);
  }
}

// Window and id together identify a timer; setting the same pair again replaces its period, due
// time and procedure. Periods below 10 ms, 0 included, are raised to 10.
void ThreadQueue::SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  {
    std::lock_guard guard(lock_);
    const auto interval = std::chrono::milliseconds(std::max<UINT>(elapse, 10));
    const auto due = std::chrono::steady_clock::now() + interval;
    for (Timer& timer : timers_) {
      if (timer.window == window && timer.id == id) {
        timer = Timer{window, id, interval, due, proc};
        return;
      }
    }
    timers_.push_back(Timer{window, id, interval, due, proc});
  }
  wake_.notify_all();
}

// Ticks are made on retrieval, so no queued WM_TIMER has to be removed along with the timer.
bool ThreadQueue::KillTimer(HWND window, UINT_PTR id) {
  std::lock_guard guard(lock_);
  const auto at = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Timer& timer) { return timer.window == window && timer.id == id; });
  if (at == timers_.end()) return false;
  timers_.erase(at);
  return true;
}

void ThreadQueue::Forget(HWND window) {
  std::lock_guard guard(lock_);
  std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window; });
  // Tasks are kept: their entry holds only an empty message, so its hwnd says nothing about what
  // they work on.
  std::erase_if(posted_, [&](const Entry& entry) { return !entry.task && entry.message.hwnd == window; });
  std::erase(paint_, window);
  report_.erase(window);
}

void ThreadQueue::NeedsPaint(HWND window) {
  {
    std::lock_guard guard(lock_);
    if (std::find(paint_.begin(), paint_.end(), window) == paint_.end()) paint_.push_back(window);
  }
  wake_.notify_all();
}

void ThreadQueue::NeedsReport(HWND top) {
  if (top == nullptr) return;
  std::lock_guard guard(lock_);
  // Only the first change of a batch sets the deadline. Later ones must not push it back, or a
  // steady stream of changes would never be reported: a first change at 100 ms is due at 116 even
  // if another comes at 110.
  if (report_.empty()) reportBy_ = std::chrono::steady_clock::now() + kReportWithin;
  report_.insert(top);
}

void ThreadQueue::Flush() {
  std::unique_lock lock(lock_);
  ReportChanges(lock);
}

QueueHolder::~QueueHolder() {
  if (queue == nullptr) return;
  // Abandon comes before the registry entry goes, so a thread that still finds the queue in
  // between has its message dropped. The entry must go because the system can reuse the thread id.
  queue->Abandon();
  std::lock_guard guard(Registry().lock);
  Registry().queues.erase(queue->threadId());
}

// The reference is to the calling thread's own holder. Copy the pointer before handing it to
// another thread.
const std::shared_ptr<ThreadQueue>& CurrentQueue() {
  if (holder.queue == nullptr) {
    holder.queue = std::make_shared<ThreadQueue>();
    std::lock_guard guard(Registry().lock);
    Registry().queues[holder.queue->threadId()] = holder.queue;
  }
  return holder.queue;
}

// Null for a thread that has not used its queue yet as well as for one that has ended; no queue is
// made for it.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  std::lock_guard guard(Registry().lock);
  const auto found = Registry().queues.find(threadId);
  return found == Registry().queues.end() ? nullptr : found->second.lock();
}

// Synchronous in both cases, so pointers in wParam or lParam stay valid until it returns. The
// captured shared_ptr keeps the Window object alive until delivery. The procedure is read at
// delivery, so a replacement set while the call waited is the one used, and it is called outside
// the window lock.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> target = FindWindow(window);
  if (target == nullptr) return 0;
  const auto deliver = [target, window, message, wParam, lParam]() -> LRESULT {
    WNDPROC proc = nullptr;
    {
      WindowGuard guard(WindowLock());
      proc = target->proc;
    }
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
  };
  if (target->thread == nullptr || target->thread == CurrentQueue()) return deliver();
  return target->thread->Call(deliver);
}

void NotifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (parent == nullptr) return;
  Send(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The header must be the first member of any larger notification structure, since only its address
// is sent. The parent can write its answers into that structure before this returns.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
  const HWND parent = GetParent(control);
  if (parent == nullptr) return 0;
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  return Send(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

bool DispatchInput(const MSG& message) { return !IsInput(message.message) || TakesInput(message.hwnd); }

}  // namespace qvx::user

using namespace qvx::user;

namespace {

// The character a key gives, as the keyboard's layout maps it; 0 for keys without one.
char16_t CharacterOf(UINT key, bool shift) {
  // Adding 32 turns the upper-case code into the lower-case one: 'A' is 65, 'a' is 97.
  if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(shift ? key : key + 32);
  if (key >= '0' && key <= '9') return static_cast<char16_t>(key);
  switch (key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_TAB: return u'\t';
    case VK_BACK: return 8;
    case VK_ESCAPE: return 27;
    default: return 0;
  }
}

}  // namespace

extern "C" {

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (CheckWindow(hWnd) == nullptr) return 0;
  return Send(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const MSG message{hWnd, Msg, wParam, lParam, Now(), {}};
  // Without a window the message goes to the calling thread's own queue and comes back with a null
  // hwnd.
  if (hWnd == nullptr) {
    CurrentQueue()->Post(message);
    return TRUE;
  }
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return FALSE;
  if (window->thread == nullptr) return TRUE;
  window->thread->Post(message);
  return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<ThreadQueue> queue = QueueOfThread(idThread);
  if (queue == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->Post(MSG{nullptr, Msg, wParam, lParam, Now(), {}});
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) { CurrentQueue()->Quit(nExitCode); }

// Errors give -1, which is non-zero, so a loop has to test for a result above 0. Next waits here
// and returns false only for WM_QUIT, so `quit` alone decides the result.
BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hWnd != nullptr && CheckWindow(hWnd) == nullptr) return -1;
  bool quit = false;
  CurrentQueue()->Next(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true, &quit);
  return quit ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool quit = false;
  // Never waits. WM_QUIT counts as a found message here, although Next returns false for it.
  const bool found = CurrentQueue()->Next(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, false,
                                          (wRemoveMsg & PM_REMOVE) != 0, &quit);
  return found || quit ? TRUE : FALSE;
}

// The character goes to the front of the queue so that it is the next message after its key
// stroke. Shift comes from the state kept in the thread's queue. TRUE means a character was
// posted.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  const char16_t character = CharacterOf(static_cast<UINT>(lpMsg->wParam), CurrentQueue()->shiftDown);
  if (character == 0) return FALSE;
  const UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  CurrentQueue()->PostFront(MSG{lpMsg->hwnd, message, character, lpMsg->lParam, lpMsg->time, lpMsg->pt});
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
  const std::shared_ptr<Window> window = CheckWindow(lpMsg->hwnd);
  if (window == nullptr) return 0;
  // A timer with a procedure of its own calls it directly; the window procedure does not see that
  // tick.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  // Keyboard and mouse messages for a window that takes no input are dropped at this point; they
  // have already left the queue.
  if (!DispatchInput(*lpMsg)) return 0;
  return Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc != nullptr ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  if (hWnd != nullptr) {
    const std::shared_ptr<Window> window = CheckWindow(hWnd);
    if (window == nullptr) return 0;
    if (window->thread != CurrentQueue()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
  } else {
    static std::atomic<UINT_PTR> next{0x7FFF0000};
    // Timers without a window ignore the id passed in and get one from a process-wide counter, so
    // two of them do not replace each other. The caller needs the returned id to stop the timer.
    nIDEvent = next++;
  }
  CurrentQueue()->SetTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
  // 0 would read as failure, so a window's timer with id 0 reports 1; it is still stored, and must
  // be killed, under id 0.
  return hWnd != nullptr && nIDEvent == 0 ? 1 : nIDEvent;
}

// Looks only in the calling thread's queue, so a timer has to be stopped on the thread that set
// it.
BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  if (!CurrentQueue()->KillTimer(hWnd, uIDEvent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
  const std::shared_ptr<ThreadQueue>& queue = CurrentQueue();
  const bool down = (nVirtKey == VK_SHIFT && queue->shiftDown) || (nVirtKey == VK_CONTROL && queue->controlDown) ||
                    (nVirtKey == VK_MENU && queue->altDown);
  // The high bit means the key is down, which makes the SHORT negative. Keys other than Shift,
  // Control and Alt read as up.
  return down ? static_cast<SHORT>(0x8000) : 0;
}

}  // extern "C"
