// A printer on the loopback interface for tests: accepts one connection and reads it as its
// behaviour says: everything until the sender shuts its side, then close (a good printer); a
// number of bytes, then hang up with the rest unread (a printer that fails mid-job); or everything,
// keeping the connection open until the test ends (a printer that never closes).
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>

namespace qvx::test {

class LoopbackPrinter {
 public:
  enum class Behaviour { ReadAll, HangUpEarly, KeepOpen };

  explicit LoopbackPrinter(uint16_t port = 0, Behaviour behaviour = Behaviour::ReadAll, size_t hangUpAfter = 4096)
      : behaviour_(behaviour), hangUpAfter_(hangUpAfter) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (behaviour == Behaviour::HangUpEarly) {
      // A printer's small buffer: the sender cannot have the whole job acknowledged up front.
      const int small = int(hangUpAfter);
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackPrinter() {
    if (reader_.joinable()) reader_.join();
    if (held_ >= 0) ::close(held_);
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }
  void Listen() {
    ASSERT_EQ(::listen(fd_, 1), 0);
    reader_ = std::thread([this] {
      const int connection = ::accept(fd_, nullptr, nullptr);
      if (connection < 0) return;
      char buffer[8192];
      for (ssize_t got; (behaviour_ != Behaviour::HangUpEarly || received_.size() < hangUpAfter_) &&
                        (got = ::read(connection, buffer,
                                      behaviour_ == Behaviour::HangUpEarly
                                          ? std::min(sizeof buffer, hangUpAfter_ - received_.size())
                                          : sizeof buffer)) > 0;)
        received_.append(buffer, size_t(got));
      if (behaviour_ == Behaviour::KeepOpen)
        held_ = connection;
      else
        ::close(connection);
    });
  }
  // What arrived; waits for the connection to end.
  const std::string& Received() {
    if (reader_.joinable()) reader_.join();
    return received_;
  }
  // Frees the port without listening: connections to it are refused.
  void Close() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  Behaviour behaviour_;
  size_t hangUpAfter_;
  int fd_ = -1;
  int held_ = -1;
  uint16_t port_ = 0;
  std::thread reader_;
  std::string received_;
};

}  // namespace qvx::test
