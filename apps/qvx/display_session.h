// Where qvx shows a window: on the display server already running for the state root, or on one
// it starts for itself (its address printed, and opened in the person's browser when asked) and
// stops again when the window is done.
#pragma once

#include <sys/types.h>

#include <string>

namespace qvx {

class DisplaySession {
 public:
  // Throws Failure when no display runs and none can be started.
  DisplaySession(const std::string& command, bool openInBrowser);
  ~DisplaySession();
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

 private:
  void Stop();

  pid_t server_ = -1;  // the display started here, if any
};

}  // namespace qvx
