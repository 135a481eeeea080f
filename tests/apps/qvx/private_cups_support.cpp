/*
 * Starts a throwaway cupsd for a test and drives CUPS programs against it. The constructor works
 * in a fixed order: folders, links to the system's CUPS programs, two configuration files, the
 * spawn, then a poll of the Unix socket until it accepts. A missing or failing cupsd is recorded
 * in failure_ instead of thrown, so callers look at failure() before they use the server. Run and
 * WaitForJob reach the server through the socket path from Environment, and the destructor ends
 * the process before the temporary folder is removed.
 */
#include "private_cups_support.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

extern char** environ;

namespace qvx::test {

namespace {

using namespace std::chrono_literals;

// Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back.
// Returns 0 when either call fails. The socket is closed first so that cupsd can bind the number
// itself.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// Readiness probe: connect fails while the socket file is missing or nobody listens on it. Nothing
// is sent over the connection.
bool Accepts(const std::filesystem::path& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a small fixed array (108 bytes on Linux), so the temporary folder's path has to be
  // short.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/sbin:/usr/bin:/sbin:/bin";
  // Empty entries are skipped: "/a::/b" tries "/a" (start 0, colon 2), passes over start 3, tries
  // "/b" (start 4, colon 6, the end) and stops at 7.
  for (size_t start = 0; start <= dirs.size();) {
    const size_t colon = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, colon - start)) / name;
    if (colon > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = colon + 1;
  }
  return {};
}

PrivateCups::PrivateCups() {
  const std::string cupsd = FindProgram("cupsd");
  if (cupsd.empty()) {
    failure_ = "cupsd is not installed (package cups)";
    return;
  }
  const std::filesystem::path top = temp_.path();
  // cupsd runs filters as its own unprivileged user, which must reach the folders below.
  ::chmod(top.c_str(), 0755);
  for (const char* folder : {"conf", "spool/tmp", "cache", "state", "log", "run", "bin/filter"})
    std::filesystem::create_directories(top / folder);
  ::chmod((top / "bin").c_str(), 0755);
  ::chmod((top / "bin/filter").c_str(), 0755);
  // CUPS' own backends, helpers and filters; the filter folder is the test's, for the driver's filter.
  const std::filesystem::path system = "/usr/lib/cups";
  for (const char* folder : {"backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"})
    std::filesystem::create_directory_symlink(system / folder, top / "bin" / folder);
  // With the error code, an absent filter folder gives an empty loop and a link that cannot be
  // made is passed over, neither throwing.
  std::error_code ec;
  for (const auto& filter : std::filesystem::directory_iterator(system / "filter", ec))
    std::filesystem::create_symlink(filter.path(), top / "bin/filter" / filter.path().filename(), ec);
  port_ = FreePort();
  // What cupsd writes goes below the temporary folder; DataDir stays the system's. FileDevice Yes
  // is needed because cupsd refuses file: queues by default.
  WriteFile(top / "conf/cups-files.conf",
            "ServerRoot " + (top / "conf").string() + "\nRequestRoot " + (top / "spool").string() + "\nTempDir " +
                (top / "spool/tmp").string() + "\nCacheDir " + (top / "cache").string() + "\nStateDir " +
                (top / "state").string() + "\nServerBin " + (top / "bin").string() +
                "\nDataDir /usr/share/cups\nAccessLog " + (top / "log/access_log").string() + "\nErrorLog " +
                (top / "log/error_log").string() + "\nPageLog " + (top / "log/page_log").string() +
                "\nFileDevice Yes\nSystemGroup root\n");
  // Warnings and errors only, and no debug history written out when a job fails: CUPS' debug log
  // lists each filter's options, the job password among them.
  WriteFile(top / "conf/cupsd.conf",
            "Listen 127.0.0.1:" + std::to_string(port_) + "\nListen " + (top / "run/cups.sock").string() +
                "\nLogLevel warn\nLogDebugHistory 0\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  const std::string log = (top / "log/cupsd.out").string();
  std::string config = (top / "conf/cupsd.conf").string(), files = (top / "conf/cups-files.conf").string();
  // With -f cupsd stays in the foreground, so pid_ is the server itself and not a parent that
  // forks and exits; the waitpid and kill calls depend on that. The strings are locals because
  // argv needs writable char pointers that stay valid through the spawn.
  std::string program = cupsd, foreground = "-f", configOption = "-c", filesOption = "-s";
  char* argv[] = {
      program.data(), foreground.data(), configOption.data(), config.data(), filesOption.data(), files.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the open of descriptor 1. Sharing one open file keeps the two outputs from
  // overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&pid_, cupsd.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // A failed spawn leaves pid_ unspecified; -1 makes the destructor skip it.
    pid_ = -1;
    failure_ = "cannot start cupsd";
    return;
  }
  for (auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(50ms)) {
    if (Accepts(top / "run/cups.sock")) return;
    // WNOHANG returns 0 while cupsd runs and its pid once it has ended. That call also reaps it,
    // so pid_ is reset: the number may be reused, and the destructor must not signal it.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      failure_ = "cupsd ended at once: " + ReadFile(log) + ErrorLog();
      return;
    }
  }
  // pid_ stays set here, so the destructor still stops the slow server.
  failure_ = "cupsd did not start listening within 15 s";
}

PrivateCups::~PrivateCups() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Allows 100 waits of 50 ms, about 5 s, before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(50ms);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::vector<std::pair<std::string, std::string>> PrivateCups::Environment() const {
  return {{"CUPS_SERVER", (temp_.path() / "run/cups.sock").string()},
          {"CUPS_SERVERBIN", (temp_.path() / "bin").string()}};
}

RunResult PrivateCups::Run(const std::string& program, const std::vector<std::string>& args) const {
  const std::string path = FindProgram(program);
  // The same -1 as for a program that did not exit normally; err tells them apart.
  if (path.empty()) return {-1, "", program + " is not installed"};
  return RunProgram(path, args, Environment());
}

std::string PrivateCups::WaitForJob(const std::string& queue, int id) const {
  // The trailing space keeps job 1 from matching job 12: "demo-1 " is not in "demo-12 ".
  const std::string name = queue + "-" + std::to_string(id) + " ";
  for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(100ms)) {
    if (Run("lpstat", {"-W", "completed", "-o", queue}).out.find(name) != std::string::npos) return "completed";
    // A job whose filter failed is stopped, with the reason as its printer-state message.
    const std::string stopped = "[Job " + std::to_string(id) + "] Job stopped";
    if (ErrorLog().find(stopped) != std::string::npos) return "stopped";
  }
  return "still pending after 60 s";
}

// cupsd creates this log itself, so it may not exist after an early end; empty text then replaces
// ReadFile's exception.
std::string PrivateCups::ErrorLog() const {
  std::error_code ec;
  return std::filesystem::exists(temp_.path() / "log/error_log", ec) ? ReadFile(temp_.path() / "log/error_log") : "";
}

// The greedy [^ ]+ runs to the last hyphen, so "request id is demo-a-12 (1 file(s))" gives 12
// although the queue name has a hyphen too.
int JobId(const std::string& lpOutput) {
  std::smatch match;
  return std::regex_search(lpOutput, match, std::regex("request id is [^ ]+-([0-9]+) ")) ? std::stoi(match[1]) : 0;
}

}  // namespace qvx::test
