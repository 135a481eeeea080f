// A modal window (dialog box, message box, property sheet, file dialog) run on a thread of its
// own, as a program's UI thread, while the test drives it through the test interface.
#pragma once

#include <windef.h>

#include <functional>
#include <future>
#include <thread>

class ModalRun {
 public:
  explicit ModalRun(std::function<INT_PTR()> body);
  // Closes whatever the thread still shows, then waits for it.
  ~ModalRun();
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;

  // The modal call's result, once it has returned (waits up to 20 s; -2 when it did not end).
  INT_PTR Result();
  bool Ended(int milliseconds = 0);

 private:
  std::promise<INT_PTR> result_;
  std::shared_future<INT_PTR> ended_;
  DWORD threadId_ = 0;
  std::promise<DWORD> started_;
  std::thread thread_;
};
