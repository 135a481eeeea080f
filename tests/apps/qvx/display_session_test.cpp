// qvx preferences shows its sheet on the display running for the state root, or on one it starts
// and ends with itself: a socket left behind by a killed display is no display, and the display
// qvx started goes when qvx is ended by a signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "print_watermark_support.h"

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_un Address(const std::filesystem::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  return address;
}

// The process that listens on the socket, or 0 when nobody does.
pid_t Listener(const std::filesystem::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(socket);
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  ::close(fd);
  return answered ? peer.pid : 0;
}

// Whether the process runs: a zombie has ended (an orphan waits for whoever adopts it).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  const size_t name = fields.rfind(')');
  return name != std::string::npos && name + 2 < fields.size() && fields[name + 2] != 'Z';
}

// qvx preferences -P Demo with its standard output on a pipe.
class RunningPreferences {
 public:
  explicit RunningPreferences(const std::filesystem::path& root) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("QVX_ROOT", root.c_str(), 1);
      ::execl(QVX_BINARY, QVX_BINARY, "preferences", "-P", "Demo", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~RunningPreferences() {
    if (pid_ > 0) End(SIGKILL);
    if (out_ >= 0) ::close(out_);
  }

  // The first line qvx writes, waited for until the deadline.
  std::string FirstLine(Clock::duration within) {
    std::string line;
    const auto deadline = Clock::now() + within;
    for (char c = 0; Clock::now() < deadline;) {
      pollfd ready{out_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      if (::read(out_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  // Sends the signal and waits; the raw wait status.
  int End(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class DisplaySessionTest : public qvx::test::PrintTest, public ::testing::Test {};

TEST_F(DisplaySessionTest, SocketOfAKilledDisplayIsReplacedAndTheStartedDisplayEndsWithQvx) {
  // What a display killed outright leaves: its socket file, with nobody listening.
  const std::filesystem::path socket = root() / "display" / "socket";
  std::filesystem::create_directories(socket.parent_path());
  ::chmod(socket.parent_path().c_str(), 0700);
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = Address(socket);
  ASSERT_EQ(0, ::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ::close(stale);
  ASSERT_EQ(0, Listener(socket));

  RunningPreferences preferences(root());
  const std::string shown = preferences.FirstLine(std::chrono::seconds(15));
  EXPECT_TRUE(shown.starts_with("http://127.0.0.1:")) << "qvx printed no display address: '" << shown << "'";
  const pid_t display = Listener(socket);
  EXPECT_GT(display, 0) << "no display listens for the sheet";

  const int status = preferences.End(SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  if (display <= 0) return;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Running(display) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(Running(display)) << "the display qvx started outlived it";
  EXPECT_EQ(0, Listener(socket));
  ::kill(display, SIGKILL);
}

}  // namespace
