// socket:// ports: the job goes raw over one TCP connection (AppSocket). After the last byte the
// sending side is shut, and the connection is drained until the printer closes it, so the job
// counts as delivered only once the printer has read all of it.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <cstring>

#include "spooler/port_writers.h"

namespace qvx::spooler {

namespace {

constexpr int kConnectTimeoutMs = 10'000;
constexpr int kStallTimeoutMs = 60'000;  // longest a printer may take no bytes, or keep the line open
constexpr size_t kChunk = 64 * 1024;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// 1 ready, 0 timed out, -1 failed.
int Wait(int fd, short events, int timeoutMs) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int rc = ::poll(&entry, 1, timeoutMs);
    if (rc < 0 && errno == EINTR) continue;
    return rc < 0 ? -1 : rc;
  }
}

// A connected, non-blocking socket, or -1 with the reason.
int Connect(const std::string& host, uint16_t port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    *error = "cannot find host " + host + ": " + ::gai_strerror(rc);
    return -1;
  }
  std::string reason = "no address";
  int connected = -1;
  for (addrinfo* address = found; address != nullptr && connected < 0; address = address->ai_next) {
    Descriptor fd(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol));
    if (fd.get() < 0) {
      reason = std::strerror(errno);
      continue;
    }
    if (::connect(fd.get(), address->ai_addr, address->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        reason = std::strerror(errno);
        continue;
      }
      const int ready = Wait(fd.get(), POLLOUT, kConnectTimeoutMs);
      int failure = 0;
      socklen_t length = sizeof failure;
      if (ready == 0) {
        reason = "no answer within " + std::to_string(kConnectTimeoutMs / 1000) + " seconds";
        continue;
      }
      if (ready < 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) {
        reason = std::strerror(ready < 0 ? errno : failure);
        continue;
      }
    }
    connected = fd.release();
  }
  ::freeaddrinfo(found);
  if (connected < 0) *error = "cannot connect: " + reason;
  return connected;
}

bool SendAll(int socket, const char* data, size_t size, std::string* error) {
  while (size > 0) {
    const ssize_t put = ::send(socket, data, size, MSG_NOSIGNAL);
    if (put > 0) {
      data += put;
      size -= size_t(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      *error = std::string("sending failed: ") + std::strerror(errno);
      return false;
    }
    if (Wait(socket, POLLOUT, kStallTimeoutMs) <= 0) {
      *error = "the printer took no data for " + std::to_string(kStallTimeoutMs / 1000) + " seconds";
      return false;
    }
  }
  return true;
}

// Reads until the printer closes; what it sends back (status) is not used.
bool Drain(int socket, std::string* error) {
  char scratch[4096];
  for (;;) {
    const ssize_t got = ::recv(socket, scratch, sizeof scratch, 0);
    if (got == 0) return true;
    if (got > 0 || errno == EINTR) continue;
    if (errno == ECONNRESET) return true;  // closed without reading our shutdown: all was sent
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      *error = std::string("the connection failed: ") + std::strerror(errno);
      return false;
    }
    if (Wait(socket, POLLIN, kStallTimeoutMs) <= 0) {
      *error = "the printer did not close the connection within " + std::to_string(kStallTimeoutMs / 1000) + " seconds";
      return false;
    }
  }
}

}  // namespace

bool SendToSocket(const std::string& host, uint16_t port, const SpooledJob& job, std::string* error) {
  Descriptor bytes(::open(job.bytes.c_str(), O_RDONLY | O_CLOEXEC));
  if (bytes.get() < 0) {
    *error = std::string("cannot open the spooled job: ") + std::strerror(errno);
    return false;
  }
  Descriptor socket(Connect(host, port, error));
  if (socket.get() < 0) return false;
  std::string buffer(kChunk, '\0');
  for (;;) {
    const ssize_t got = ::read(bytes.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("cannot read the spooled job: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    if (!SendAll(socket.get(), buffer.data(), size_t(got), error)) return false;
  }
  if (::shutdown(socket.get(), SHUT_WR) != 0) {
    *error = std::string("sending failed: ") + std::strerror(errno);
    return false;
  }
  return Drain(socket.get(), error);
}

}  // namespace qvx::spooler
