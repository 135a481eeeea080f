/*
 * Serves the desktop page over HTTP and turns upgrade requests that pass its checks into WebSocket
 * sessions between a browser page and the Desktop. The accept loop gives each socket to an
 * HttpSession, which reads one request at a time and either answers it or releases the socket to a
 * PageSession. From then on the page's messages go to Desktop::FromPage and the Desktop's go out
 * through Send. A pending handler holds a shared pointer to its session, which keeps the session
 * alive between steps. Acceptor, site and desktop are held by reference and must outlive these
 * operations.
 */
#include "web_server.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <memory>

#include "access_token.h"

namespace qvx::display {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// 1 << 20 is 1,048,576 bytes; a longer message fails the read, and that removes the page.
constexpr size_t kMaxPageMessage = 1 << 20;

class PageSession : public Peer, public std::enable_shared_from_this<PageSession> {
 public:
  PageSession(tcp::socket socket, Desktop& desktop) : ws_(std::move(socket)), desktop_(desktop) {}

  // Needs an object already owned by a shared_ptr, because the handler calls shared_from_this. The
  // page is added to the desktop only once the handshake has succeeded.
  void Accept(http::request<http::string_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kMaxPageMessage);
    ws_.text(true);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
      self->desktop_.AddPage(self);
      self->Read();
    });
  }

  // Starts a write only if the queue was empty before. A second message arriving during a write
  // makes the size 2 and waits for WriteFront's handler, since a WebSocket stream allows one write
  // at a time.
  void Send(std::shared_ptr<const std::string> message) override {
    queue_.push_back(std::move(message));
    if (queue_.size() == 1) WriteFront();
  }

 private:
  // The next read starts only after FromPage has returned, so a page's messages are handled in
  // order. Any read error, a closed connection included, ends the loop and removes the page.
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) {
        self->desktop_.RemovePage(self.get());
        return;
      }
      const std::string text = beast::buffers_to_string(self->buffer_.data());
      // async_read appends to the buffer, so without this the next message would arrive joined to
      // this one.
      self->buffer_.consume(self->buffer_.size());
      self->desktop_.FromPage(*self, text);
      self->Read();
    });
  }

  void WriteFront() {
    // The buffer only points at the string, so the message must stay at the front of the queue
    // until the handler runs.
    ws_.async_write(asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) {
        // Waiting messages are dropped; removing the page is left to the handler in Read.
        self->queue_.clear();
        return;
      }
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->WriteFront();
    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  Desktop& desktop_;
  beast::flat_buffer buffer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, const WebSite& site, Desktop& desktop)
      : stream_(std::move(socket)), site_(site), desktop_(desktop) {}

  void Read() {
    // Fields of the previous request must not carry over. buffer_ is kept, as it may already hold
    // the start of the next request.
    request_ = {};
    // The deadline is set only here, so the thirty seconds cover both reading the request and
    // writing its answer.
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, request_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (!error) self->Answer();
    });
  }

 private:
  void Answer() {
    const std::string_view target(request_.target().data(), request_.target().size());
    // Tested before path, method or upgrade, so a request without the token gets the same answer
    // whatever it asks for.
    if (!SameToken(TokenOfTarget(target), site_.token))
      return Respond(http::status::forbidden, "text/plain", "This display needs the address qvx display printed.\n");
    const std::string_view path = PathOfTarget(target);
    if (websocket::is_upgrade(request_)) {
      const auto origin = request_.find(http::field::origin);
      if (path != "/ws") return Respond(http::status::not_found, "text/plain", "Not found.\n");
      // Browsers send Origin with a WebSocket handshake; a request that has no such header passes
      // this test.
      if (origin != request_.end() && origin->value() != site_.origin)
        return Respond(http::status::forbidden, "text/plain", "Pages of other sites may not use this display.\n");
      // The HTTP deadline ends here; the WebSocket stream gets its own timeouts in
      // PageSession::Accept.
      stream_.expires_never();
      std::make_shared<PageSession>(stream_.release_socket(), desktop_)->Accept(std::move(request_));
      return;
    }
    if (request_.method() != http::verb::get && request_.method() != http::verb::head)
      return Respond(http::status::method_not_allowed, "text/plain", "Only GET is served.\n");
    if (path != "/") return Respond(http::status::not_found, "text/plain", "Not found.\n");
    const std::string nonce = NewAccessToken();  // fresh per response, as a nonce must be
    std::string page = site_.page;
    // The placeholder is nine characters long. Each occurrence gets the same nonce that Respond
    // puts into the policy header, or the browser would refuse the page's scripts and styles.
    for (size_t at; (at = page.find("{{nonce}}")) != std::string::npos;) page.replace(at, 9, nonce);
    Respond(http::status::ok, "text/html; charset=utf-8", std::move(page), nonce);
  }

  // The handler captures the response because async_write only refers to it. Only a 200 answer can
  // keep the connection open; after any other status the sending side is shut down.
  void Respond(http::status status, std::string_view type, std::string body, const std::string& nonce = {}) {
    auto response = std::make_shared<http::response<http::string_body>>(status, request_.version());
    response->set(http::field::content_type, beast::string_view(type.data(), type.size()));
    response->set(http::field::cache_control, "no-store");
    response->set("Referrer-Policy", "no-referrer");
    response->set("X-Content-Type-Options", "nosniff");
    if (!nonce.empty())
      response->set("Content-Security-Policy",
                    "default-src 'none'; script-src 'nonce-" + nonce + "'; style-src 'nonce-" + nonce +
                        "'; img-src data:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
                        "frame-ancestors 'none'");
    const bool keepAlive = status == http::status::ok && request_.keep_alive();
    response->keep_alive(keepAlive);
    if (request_.method() != http::verb::head) response->body() = std::move(body);
    response->prepare_payload();
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response, keepAlive](beast::error_code error, size_t) {
                        if (error || !keepAlive) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->Read();
                      });
  }

  beast::tcp_stream stream_;
  const WebSite& site_;
  Desktop& desktop_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

// Re-arms itself after each connection and also after a failed accept; only a cancelled accept
// ends the loop.
void Accept(tcp::acceptor& acceptor, const WebSite& site, Desktop& desktop) {
  acceptor.async_accept([&acceptor, &site, &desktop](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      // Passing error keeps a failure from throwing; the connection is served even if the option
      // could not be set.
      socket.set_option(tcp::no_delay(true), error);
      std::make_shared<HttpSession>(std::move(socket), site, desktop)->Read();
    }
    Accept(acceptor, site, desktop);
  });
}

}  // namespace

void ServeWeb(tcp::acceptor& acceptor, const WebSite& site, Desktop& desktop) { Accept(acceptor, site, desktop); }

}  // namespace qvx::display
