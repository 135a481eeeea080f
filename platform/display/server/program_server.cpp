/*
 * Listens on the root's socket and runs one link for each accepted program, driven by asio
 * callbacks. A link reads one line at a time and passes it to the desktop, whose messages return
 * through Send and leave in order, each ended by a newline. The desktop and the pending callbacks
 * share ownership of a link, so it lives on after Close until its last callback is done. The
 * acceptor and the desktop are held by reference and must outlive those callbacks.
 */
#include "program_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "display_socket.h"

namespace qvx::display {

namespace {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;

// A window's state with its pictures stays well below this; a longer line is not the protocol.
constexpr size_t kMaxLine = 64 << 20;

class ProgramLink : public Peer, public std::enable_shared_from_this<ProgramLink> {
 public:
  ProgramLink(local::socket socket, Desktop& desktop) : socket_(std::move(socket)), desktop_(desktop) {}

  void Start() {
    // Apart from the constructor because shared_from_this needs a shared_ptr that already owns the
    // link. AddProgram calls Send before it returns, while id_ is still 0.
    id_ = desktop_.AddProgram(shared_from_this());
    Read();
  }

  void Send(std::shared_ptr<const std::string> message) override {
    // The front message is the one being written, so a queue longer than one means a write is
    // under way. Its callback then starts the next, as two writes at once could mix their bytes.
    queue_.push_back(std::move(message));
    if (queue_.size() == 1) WriteFront();
  }

 private:
  void Read() {
    asio::async_read_until(socket_, asio::dynamic_buffer(buffer_, kMaxLine), '\n',
                           [self = shared_from_this()](boost::system::error_code error, size_t length) {
                             if (error) return self->Close();
                             const bool understood =
                                 self->desktop_.FromProgram(self->id_, std::string_view(self->buffer_).substr(0, length - 1));
                             // `length` includes the newline, and more may have arrived behind it:
                             // "ab\ncd" has length 3, yields "ab" and keeps "cd". The line is a
                             // view into the buffer, so it must be used before this erase.
                             self->buffer_.erase(0, length);
                             if (!understood) return self->Close();
                             self->Read();
                           });
  }

  void WriteFront() {
    // Static because the write outlasts this function and asio buffers do not own their bytes; the
    // message itself stays alive at the front of the queue.
    static constexpr char kNewline = '\n';
    const std::array<asio::const_buffer, 2> line{asio::buffer(*queue_.front()), asio::buffer(&kNewline, 1)};
    asio::async_write(socket_, line, [self = shared_from_this()](boost::system::error_code error, size_t) {
      if (error) return self->queue_.clear();
      self->queue_.pop_front();
      if (!self->queue_.empty()) self->WriteFront();
    });
  }

  void Close() {
    if (!socket_.is_open()) return;
    desktop_.RemoveProgram(id_);
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

  local::socket socket_;
  Desktop& desktop_;
  uint64_t id_ = 0;
  std::string buffer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
};

void PrepareFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot create " + folder.string() + ": " + std::strerror(errno));
  // lstat does not follow links, so a symbolic link is refused even when it leads to a folder.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
    throw std::runtime_error(folder.string() + " is not a folder of this user");
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0)
    throw std::runtime_error("cannot make " + folder.string() + " private: " + std::strerror(errno));
}

void Accept(local::acceptor& acceptor, Desktop& desktop) {
  acceptor.async_accept([&acceptor, &desktop](boost::system::error_code error, local::socket socket) {
    // A closed or cancelled acceptor ends the loop; after another error it goes on accepting.
    if (error == asio::error::operation_aborted) return;
    if (!error && PeerIsSameUser(socket.native_handle()))
      std::make_shared<ProgramLink>(std::move(socket), desktop)->Start();
    Accept(acceptor, desktop);
  });
}

}  // namespace

local::acceptor BindProgramSocket(asio::io_context& io) {
  const std::filesystem::path socket = DisplaySocketPath();
  PrepareFolder(socket.parent_path());
  // A socket file outlasts its server and would make bind fail. If a connection succeeds, a server
  // is running and this one gives up; otherwise the file is removed.
  if (std::filesystem::is_socket(std::filesystem::symlink_status(socket))) {
    const int running = ConnectToDisplay();
    if (running >= 0) {
      close(running);
      throw std::runtime_error("a display server already runs for this state root (" + socket.string() + ")");
    }
    std::filesystem::remove(socket);
  }
  local::acceptor acceptor(io);
  const local::endpoint endpoint(socket.string());
  acceptor.open(endpoint.protocol());
  boost::system::error_code error;
  acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) throw std::runtime_error("cannot listen on " + socket.string() + ": " + error.message());
  return acceptor;
}

void ServePrograms(local::acceptor& acceptor, Desktop& desktop) { Accept(acceptor, desktop); }

}  // namespace qvx::display
