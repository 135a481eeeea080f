// The display's program side: the local socket below the state root through which the programs of
// that root show their windows. One connection per program; messages are JSON texts, one a line.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include "desktop.h"

namespace qvx::display {

// Binds the root's display socket in its own folder (mode 0700). Fails with a clear message when
// a server already runs for the root or the folder is not the user's own; a socket left behind
// by a server that has gone is replaced.
boost::asio::local::stream_protocol::acceptor BindProgramSocket(boost::asio::io_context& io);

// Accepts programs of this user until the io_context stops; connections from another user are
// closed unread.
void ServePrograms(boost::asio::local::stream_protocol::acceptor& acceptor, Desktop& desktop);

}  // namespace qvx::display
