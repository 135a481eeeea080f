// A CUPS server of the test's own: cupsd in the foreground on a loopback port, with its
// configuration, spool and logs in a temporary folder, stopped when the object goes. Tests call
// Available() first and skip without cupsd.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace qvx::test {

// Owns one cupsd child process and its folder. Construction writes the configuration, starts the
// server and waits for it; destruction undoes this in reverse.
class PrivateCups {
 public:
  static constexpr const char* kCupsd = "/usr/sbin/cupsd";
  static bool Available() { return ::access(kCupsd, X_OK) == 0; }

  // If the folder cannot be made, folder_ stays empty and pid_ stays 0, and the destructor then
  // has nothing to stop or remove.
  PrivateCups() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvx-cups-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    // cupsd drops to an unprivileged user when started as root: its folder must be readable.
    ::chmod(folder_.c_str(), 0755);
    for (const char* sub : {"spool", "cache", "state", "log"}) std::filesystem::create_directories(folder_ / sub);
    port_ = FreePort();
    const std::string root = folder_.string();
    std::ofstream(folder_ / "cupsd.conf") << "Listen 127.0.0.1:" << port_ << "\nLogLevel warn\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
    std::ofstream files(folder_ / "cups-files.conf");
    files << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root << "/cache\nStateDir "
          << root << "/state\nErrorLog " << root << "/log/error_log\nAccessLog " << root << "/log/access_log\nPageLog "
          << root << "/log/page_log\n";
    // Only a root process can switch users, so the two lines are left out otherwise.
    if (::geteuid() == 0) files << "User nobody\nGroup nogroup\n";
    // Flushes the file before the fork: cupsd must find it complete, and the child must not
    // inherit unwritten text.
    files.close();
    pid_ = ::fork();
    // In the child only exec or _exit follows the two paths; _exit skips the test program's exit
    // handlers, which belong to the parent.
    if (pid_ == 0) {
      const std::string conf = (folder_ / "cupsd.conf").string(), filesConf = (folder_ / "cups-files.conf").string();
      ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", filesConf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Waits at most about 200 * 25 ms = 5 s. Running out of time is not reported here; Answers()
    // tells a test whether the server is up.
    for (int i = 0; i < 200 && !Answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The child is reaped before the folder is removed, so cupsd is no longer writing there.
  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    // With an error code remove_all reports a file system failure without throwing out of the
    // destructor.
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // A copy would stop the same process and remove the same folder a second time.
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // For CUPS_SERVER.
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  // Only opens and closes a TCP connection; no request is sent.
  bool Answers() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port_);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
  }

 private:
  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
  }
  // Binding to port 0 makes the kernel pick a free port, which getsockname reads back. The socket
  // is closed again so that cupsd can bind the number itself.
  static uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
  }

  std::filesystem::path folder_;
  uint16_t port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace qvx::test
