/*
 * Builds the socket's path, connects to it and keeps the connection only if the kernel reports the
 * same effective user at the other end. The caller owns the descriptor it gets and must close it.
 */
#include "display_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <qvx_platform.h>

namespace qvx::display {

std::filesystem::path DisplaySocketPath() { return QvxStateRoot() / "display" / "socket"; }

bool PeerIsSameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

int ConnectToDisplay() {
  const std::string path = DisplaySocketPath().string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy below takes the terminating null along, so a path exactly as long as sun_path is
  // refused too.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !PeerIsSameUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace qvx::display
