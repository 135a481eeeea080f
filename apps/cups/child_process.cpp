/*
 * Spawns a program, waits for it to end and hands back its exit status with what it wrote on
 * standard error. The settings go into one pipe before the start; the other is drained to end of
 * file before waitpid, so a talkative child cannot block on a full pipe. A signal that interrupts
 * either wait leads to a look at cancelled, which passes SIGTERM on to the child.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qvx::cups {

volatile int cancelled = 0;

namespace {

// Both ends are close-on-exec, so the child keeps only the copies made by dup2. Resetting an end
// to -1 lets RunChild close it early without the destructor closing it again.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) read = fds[0], write = fds[1];
  }
  ~Pipe() { CloseRead(), CloseWrite(); }
  void CloseRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, const std::string& root,
                     const std::string& input) {
  ChildResult result;
  Pipe errors, settings;
  if (errors.read < 0 || settings.read < 0) {
    result.errors = std::string("cannot create a pipe: ") + std::strerror(errno);
    return result;
  }
  // The settings are small (well below a pipe's capacity): written whole before the child starts.
  if (!input.empty() && write(settings.write, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    result.errors = "cannot pass the job's settings on";
    return result;
  }
  // The child sees end of file on descriptor 3 only once this end is closed.
  settings.CloseWrite();

  std::vector<std::string> environment;
  for (char** at = environ; *at != nullptr; ++at)
    if (std::strncmp(*at, "QVX_ROOT=", 9) != 0) environment.emplace_back(*at);
  environment.push_back("QVX_ROOT=" + root);
  std::vector<char*> envp, argv;
  // Pointers are taken only when environment is complete, since a later push_back could move its
  // strings.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The filter's standard output is the job: nothing else may reach it.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
  if (!input.empty()) posix_spawn_file_actions_adddup2(&actions, settings.read, 3);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end, the read loop below would never get 0.
  errors.CloseWrite();
  settings.CloseRead();
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawned != 0) {
    result.errors = "cannot start " + program + ": " + std::strerror(spawned);
    return result;
  }

  char buffer[4096];
  for (;;) {
    const ssize_t got = read(errors.read, buffer, sizeof buffer);
    if (got > 0) {
      result.errors.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    } else if (cancelled) {
      kill(child, SIGTERM);
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    if (cancelled) kill(child, SIGTERM);
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace qvx::cups
