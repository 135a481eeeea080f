#include "print_signals.h"

#include <qvx_platform.h>

#include "command.h"

namespace qvx {

namespace {

volatile std::sig_atomic_t received = 0;

void OnSignal(int signal) {
  received = signal;
  QvxRequestCancel();
}

}  // namespace

CancelOnSignals::CancelOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in progress (a prompt, a printer that takes no data) ends at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

CancelOnSignals::~CancelOnSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

int CancelOnSignals::Received() { return received; }

void CancelOnSignals::Check() {
  if (received != 0) throw Interrupted("cancelled: nothing was printed and nothing is left behind", received);
}

}  // namespace qvx
