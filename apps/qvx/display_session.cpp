#include "display_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <qvx_platform.h>

#include "command.h"

extern char** environ;

namespace qvx {

namespace {

constexpr auto kStartWithin = std::chrono::seconds(10);

std::filesystem::path Socket() { return QvxStateRoot() / "display" / "socket"; }

pid_t Spawn(const std::vector<std::string>& words, posix_spawn_file_actions_t* actions) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int error = posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ);
  if (error != 0) errno = error;
  return error == 0 ? child : -1;
}

// The server's first line: its address.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (line.size() < 4096) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace

DisplaySession::DisplaySession(const std::string& command, bool openInBrowser) {
  std::error_code ec;
  if (std::filesystem::exists(Socket(), ec)) {
    if (openInBrowser)
      std::fprintf(stderr, "qvx %s: a display runs already; its window shows there\n", command.c_str());
    return;
  }
  int out[2];
  if (::pipe(out) != 0) throw Failure(std::string("cannot start a display: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  server_ = Spawn({(QvxProgramDirectory() / "qvx-display-server").string(), "--port", "0"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  const std::string address = server_ > 0 ? ReadLine(out[0]) : std::string();
  ::close(out[0]);
  const auto deadline = std::chrono::steady_clock::now() + kStartWithin;
  while (!address.empty() && !std::filesystem::exists(Socket(), ec) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (address.empty() || !std::filesystem::exists(Socket(), ec)) {
    Stop();
    throw Failure("cannot start a display for the window");
  }
  std::printf("%s\n", address.c_str());
  std::fflush(stdout);
  if (openInBrowser) {
    const pid_t opener = Spawn({"xdg-open", address}, nullptr);
    if (opener < 0)
      std::fprintf(stderr, "qvx %s: cannot run xdg-open (%s); open the address above yourself\n", command.c_str(),
                   std::strerror(errno));
    else
      ::waitpid(opener, nullptr, 0);
  }
}

DisplaySession::~DisplaySession() { Stop(); }

void DisplaySession::Stop() {
  if (server_ <= 0) return;
  ::kill(server_, SIGTERM);
  ::waitpid(server_, nullptr, 0);
  server_ = -1;
}

}  // namespace qvx
