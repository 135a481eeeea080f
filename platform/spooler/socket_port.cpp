// socket:// ports: the job goes raw over one TCP connection (AppSocket). The job is delivered once
// every byte is written and the printer has acknowledged them all (the socket's send queue is
// empty), however the printer closes the connection afterwards; a reset or error before that
// fails the send and keeps the job. Printers that keep the line open are not waited for.
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <cstring>

#include "base/print_cancel.h"
#include "spooler/delivery_progress.h"
#include "spooler/port_writers.h"

namespace qvx::spooler {

namespace {

constexpr int kConnectTimeoutMs = 10'000;
constexpr int kStallTimeoutMs = 60'000;  // longest a printer may take no bytes, or keep the line open
constexpr size_t kChunk = 64 * 1024;
constexpr int kAcknowledgementPollMs = 20;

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

const std::string kCancelled = "cancelled";

// 1 ready, 0 timed out, -1 failed or cancelled.
int Wait(int fd, short events, int timeoutMs) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int rc = ::poll(&entry, 1, timeoutMs);
    if (base::CancelRequested()) return -1;
    if (rc < 0 && errno == EINTR) continue;
    return rc < 0 ? -1 : rc;
  }
}

std::string Broken(int error) {
  if (error == EPIPE || error == ECONNRESET)
    return "the printer closed the connection before it took the whole job";
  return std::string("sending failed: ") + std::strerror(error);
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
    if (put < 0 && errno == EINTR && !base::CancelRequested()) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      *error = Broken(errno);
      return false;
    }
    const int ready = Wait(socket, POLLOUT, kStallTimeoutMs);
    if (ready <= 0) {
      *error = base::CancelRequested() ? kCancelled
                                       : "the printer took no data for " + std::to_string(kStallTimeoutMs / 1000) + " seconds";
      return false;
    }
  }
  return true;
}

// Bytes written but not yet acknowledged by the printer, or -1 once the connection was reset
// (a reset empties the queue: it must not be taken for an acknowledgement).
int Unacknowledged(int socket) {
  int queued = 0;
  if (::ioctl(socket, SIOCOUTQ, &queued) != 0) return -1;
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state == TCP_CLOSE) return -1;
  return queued;
}

// Waits until the printer has acknowledged every byte, reading (and dropping) what it sends back.
bool AwaitAcknowledgement(int socket, const SpooledJob& job, std::string* error) {
  int waited = 0, last = -1;
  bool peerDone = false;  // the printer has sent all it will: only a reset can still come
  for (;;) {
    const int queued = Unacknowledged(socket);
    if (queued < 0) {
      *error = Broken(ECONNRESET);
      return false;
    }
    ReportSent(job.id, job.size - std::min<uint64_t>(job.size, uint64_t(queued)), job.size);
    if (queued == 0) return true;
    waited = queued == last ? waited + kAcknowledgementPollMs : 0;
    last = queued;
    if (waited >= kStallTimeoutMs) {
      *error = "the printer took no data for " + std::to_string(kStallTimeoutMs / 1000) + " seconds";
      return false;
    }
    if (Wait(socket, peerDone ? 0 : POLLIN, kAcknowledgementPollMs) < 0) {
      *error = base::CancelRequested() ? kCancelled : Broken(errno);
      return false;
    }
    if (peerDone) continue;
    char scratch[4096];
    const ssize_t got = ::recv(socket, scratch, sizeof scratch, MSG_DONTWAIT);
    peerDone = got == 0;
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      *error = Broken(errno);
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
  for (uint64_t written = 0;;) {
    const ssize_t got = ::read(bytes.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("cannot read the spooled job: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    if (!SendAll(socket.get(), buffer.data(), size_t(got), error)) return false;
    written += uint64_t(got);
    const int queued = Unacknowledged(socket.get());
    ReportSent(job.id, written - std::min<uint64_t>(written, uint64_t(std::max(queued, 0))), job.size);
  }
  if (!AwaitAcknowledgement(socket.get(), job, error)) return false;
  // The end of the job for the printer; whatever it does with the connection now is its own.
  ::shutdown(socket.get(), SHUT_WR);
  return true;
}

}  // namespace qvx::spooler
