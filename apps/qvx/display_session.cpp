/*
 * Probes the state root's display socket and, when nobody answers, spawns a server with its
 * standard output on a pipe. The constructor reads the address line from that pipe, then polls the
 * socket until it accepts connections, and only then prints the address or opens it. A display
 * that already ran leaves server_ at -1, so Stop never ends it. The started server's pid and the
 * replaced signal actions are kept process-wide, with room for one started server at a time.
 */
#include "display_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

#include <qvx_platform.h>

#include "command.h"

extern char** environ;

namespace qvx {

namespace {

constexpr auto kStartWithin = std::chrono::seconds(10);

std::filesystem::path Socket() { return QvxStateRoot() / "display" / "socket"; }

// A display runs when its socket takes a connection: a server that was killed leaves its socket
// file behind, and nobody answers there.
bool DisplayAnswers() {
  const std::string path = Socket().string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminator must fit too: where sun_path holds 108 bytes, as on Linux, 107 characters is
  // the longest path that passes.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answered;
}

// The display started here ends with qvx, also when qvx is ended by a signal; it would otherwise
// go on serving a window nobody owns.
volatile sig_atomic_t startedServer = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(kEndingSignals)];

// Uses only calls allowed in a signal handler. Raising the signal again under its default action
// makes qvx end by that signal, so its parent sees the true cause.
void StopServerAndEnd(int signal) {
  if (startedServer > 0) ::kill(pid_t(startedServer), SIGTERM);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void StopServerOnSignals(pid_t server) {
  startedServer = server;
  struct sigaction action {};
  action.sa_handler = StopServerAndEnd;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
}

void RestoreSignals() {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
  startedServer = 0;
}

pid_t Spawn(const std::vector<std::string>& words, posix_spawn_file_actions_t* actions) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int error = posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ);
  // posix_spawnp returns its error instead of setting errno, which the constructor reads for its
  // message.
  if (error != 0) errno = error;
  return error == 0 ? child : -1;
}

// The server's first line: its address.
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  // Reads single bytes so that nothing after the newline is consumed; end of file or an error ends
  // the line early, possibly empty.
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
  if (DisplayAnswers()) {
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
  // Installed before the wait for the address, so that Ctrl+C during start-up ends the server too.
  if (server_ > 0) StopServerOnSignals(server_);
  ::close(out[1]);
  // With the write end closed here, a server that exits without printing yields end of file and an
  // empty address, not an endless wait.
  const std::string address = server_ > 0 ? ReadLine(out[0]) : std::string();
  ::close(out[0]);
  const auto deadline = std::chrono::steady_clock::now() + kStartWithin;
  while (!address.empty() && !DisplayAnswers() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (address.empty() || !DisplayAnswers()) {
    // The destructor does not run for a constructor that throws, so the server is stopped here.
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
  // Besides making a second call harmless, this keeps -1 from reaching kill, where it means every
  // process qvx may signal.
  if (server_ <= 0) return;
  // Comes before the server is reaped: afterwards its pid may belong to another process, which the
  // handler must not signal.
  RestoreSignals();
  ::kill(server_, SIGTERM);
  ::waitpid(server_, nullptr, 0);
  server_ = -1;
}

}  // namespace qvx
