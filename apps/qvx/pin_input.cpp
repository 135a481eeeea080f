/*
 * Reads a PIN as one line, from the terminal or from a file, and returns it without its line end.
 * The terminal is opened by its own path, so the prompt works even when standard input is
 * redirected.
 */
#include "pin_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "command.h"
#include "print_signals.h"

namespace qvx {

namespace {

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The terminal's echo is off while this lives, and back on however the prompt ends.
class QuietTerminal {
 public:
  explicit QuietTerminal(int fd) : fd_(fd) {
    quiet_ = ::tcgetattr(fd, &saved_) == 0;
    termios silent = saved_;
    silent.c_lflag &= ~tcflag_t(ECHO);
    // With ECHO off, the Enter key would leave the cursor on the prompt's line; this flag still
    // echoes the newline.
    silent.c_lflag |= ECHONL;
    // quiet_ stays true only if both calls succeeded, and the destructor restores only then. The
    // flush drops input typed before the prompt.
    if (quiet_) quiet_ = ::tcsetattr(fd, TCSAFLUSH, &silent) == 0;
  }
  ~QuietTerminal() {
    if (quiet_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool quiet_ = false;
};

}  // namespace

std::string AskForPin() {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) throw UsageError("--pin without a value asks on the terminal, and there is none: use --pin-file FILE");
  std::string line;
  {
    // Lives in an inner block so that the echo is restored while tty is still open.
    const QuietTerminal quiet(tty);
    static constexpr char kPrompt[] = "PIN: ";
    if (::write(tty, kPrompt, sizeof kPrompt - 1) < 0) line.clear();
    for (char c; line.size() < 64;) {
      const ssize_t got = ::read(tty, &c, 1);
      // A signal that does not cancel only interrupts the read, which is tried again; a cancelling
      // one falls through and ends the loop.
      if (got < 0 && errno == EINTR && CancelOnSignals::Received() == 0) continue;
      if (got <= 0 || c == '\n') break;
      line += c;
    }
  }
  ::close(tty);
  // Checked only now, with the echo back on and the terminal closed.
  CancelOnSignals::Check();
  return WithoutLineEnd(line);
}

std::string ReadPinFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  // An empty file fails here, while an empty first line is read as an empty PIN.
  if (!in || !std::getline(in, line)) throw Failure("cannot read the PIN from " + path + ": " + std::strerror(errno));
  return WithoutLineEnd(line);
}

}  // namespace qvx
