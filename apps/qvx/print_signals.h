// Ctrl+C and SIGTERM while qvx print runs: the signal asks the platform to stop the job under way
// and is remembered, so that the command ends the job cleanly (nothing printed, nothing left
// behind) instead of dying in the middle of it.
#pragma once

#include <csignal>

namespace qvx {

class CancelOnSignals {
 public:
  CancelOnSignals();
  ~CancelOnSignals();
  CancelOnSignals(const CancelOnSignals&) = delete;
  CancelOnSignals& operator=(const CancelOnSignals&) = delete;

  // The signal that came, or 0.
  static int Received();
  // Throws Interrupted when a signal came.
  static void Check();

 private:
  struct sigaction previousInt_ {}, previousTerm_ {};
};

}  // namespace qvx
