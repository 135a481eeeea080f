// The display's web side: the page over HTTP and each open page's WebSocket, on loopback only.
// Every request, the WebSocket upgrade included, must carry the access token.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

#include "desktop.h"

namespace qvx::display {

struct WebSite {
  std::string token;
  std::string page;  // the desktop page, with "{{nonce}}" where each response's nonce goes
  std::string origin;  // "http://127.0.0.1:PORT": the only origin whose pages may open the WebSocket
};

// Accepts connections on `acceptor` until the io_context stops.
void ServeWeb(boost::asio::ip::tcp::acceptor& acceptor, const WebSite& site, Desktop& desktop);

}  // namespace qvx::display
