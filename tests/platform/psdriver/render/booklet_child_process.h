// Runs test work in a child process and brings back what it made. Booklet jobs keep their pages
// below the platform's state root, which a process fixes at its first use; jobs run this way leave
// the test program's own state root to the tests that install printers there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

// Nothing when the child did not finish.
inline std::optional<std::string> InChildProcess(const std::function<std::string()>& work) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(channel[0]);
    const std::string result = work();
    size_t sent = 0;
    while (sent < result.size()) {
      const ssize_t written = write(channel[1], result.data() + sent, result.size() - sent);
      if (written <= 0) _exit(1);
      sent += static_cast<size_t>(written);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string result;
  char piece[65536];
  for (ssize_t got; (got = read(channel[0], piece, sizeof piece)) > 0;) result.append(piece, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}
