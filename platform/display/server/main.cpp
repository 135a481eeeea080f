// The display server: shows the top-level windows of the programs of one state root on a page in
// the browser, and carries a person's input back to them. `qvx display` runs it.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "access_token.h"
#include "desktop.h"
#include "display_socket.h"
#include "page_files.h"
#include "program_server.h"
#include "web_server.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr std::string_view kUsage = "usage: qvx display [--port PORT]\n";

// The page with its style sheet and script in place, so that loading it takes one request.
std::string DesktopPage() {
  std::string page(qvx::display::PageFile("index.html"));
  for (const std::string_view file : {"desktop.css", "desktop.js"}) {
    const std::string marker = "{{" + std::string(file) + "}}";
    page.replace(page.find(marker), marker.size(), qvx::display::PageFile(file));
  }
  return page;
}

int Serve(unsigned short port) {
  asio::io_context io(1);
  tcp::acceptor web(io, tcp::endpoint(asio::ip::address_v4::loopback(), port));
  auto programs = qvx::display::BindProgramSocket(io);
  const std::filesystem::path socket = qvx::display::DisplaySocketPath();

  const unsigned short bound = web.local_endpoint().port();
  const std::string origin = "http://127.0.0.1:" + std::to_string(bound);
  const qvx::display::WebSite site{qvx::display::NewAccessToken(), DesktopPage(), origin};
  qvx::display::Desktop desktop;
  qvx::display::ServeWeb(web, site, desktop);
  qvx::display::ServePrograms(programs, desktop);

  asio::signal_set stop(io, SIGINT, SIGTERM, SIGHUP);
  stop.async_wait([&](boost::system::error_code, int) { io.stop(); });

  std::printf("%s/?token=%s\n", origin.c_str(), site.token.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "qvx display: open the address above in a browser; Ctrl+C stops the display\n");
  io.run();
  std::error_code ignored;
  std::filesystem::remove(socket, ignored);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  unsigned long port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    char* end = nullptr;
    if (arg == "--port" && i + 1 < argc && (port = std::strtoul(argv[++i], &end, 10), *end == '\0') && port <= 65535)
      continue;
    std::fprintf(stderr, "qvx display: unexpected argument '%s'\n%.*s", argv[i], int(kUsage.size()), kUsage.data());
    return 2;
  }
  try {
    return Serve(static_cast<unsigned short>(port));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvx display: %s\n", e.what());
    return 1;
  }
}
