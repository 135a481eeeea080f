// The socket below the state root through which the programs of that root reach its display
// server. Shared by the server and the display module. Internal to the platform.
#pragma once

#include <filesystem>

namespace qvx::display {

// $QVX_ROOT/display/socket.
std::filesystem::path DisplaySocketPath();

// True when the process at the other end of a connected local socket runs as this process's user.
bool PeerIsSameUser(int fd);

// A connection to the root's display server, or -1 when none runs there (or one of another user
// does). The descriptor is close-on-exec.
int ConnectToDisplay();

}  // namespace qvx::display
