// A printer on the loopback interface for tests: accepts one connection, reads until the sender
// shuts its side, then closes.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

namespace qvx::test {

class LoopbackPrinter {
 public:
  explicit LoopbackPrinter(uint16_t port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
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
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }
  void Listen() {
    ASSERT_EQ(::listen(fd_, 1), 0);
    reader_ = std::thread([this] {
      const int connection = ::accept(fd_, nullptr, nullptr);
      if (connection < 0) return;
      char buffer[8192];
      for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) received_.append(buffer, size_t(got));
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
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread reader_;
  std::string received_;
};

}  // namespace qvx::test
