// The display server's desktop: the top-level windows programs have shown, the pages showing them,
// and the routing between the two. It holds no window logic: a window is what its program last
// said it is, and a person's input goes back to that program unread. Runs on the server's one
// network thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::display {

// One end the desktop talks to: a program's socket or a page's WebSocket.
class Peer {
 public:
  virtual ~Peer() = default;
  // Queues one message (a JSON text); never blocks.
  virtual void Send(std::shared_ptr<const std::string> message) = 0;
};

class Desktop {
 public:
  uint64_t AddProgram(std::shared_ptr<Peer> program);
  // The program's windows leave every page.
  void RemoveProgram(uint64_t program);
  // One line from a program. False for a line that is not a message of the protocol: the caller
  // drops the connection.
  bool FromProgram(uint64_t program, std::string_view line);

  // A new page gets every window at once, in the order they were shown.
  void AddPage(std::shared_ptr<Peer> page);
  void RemovePage(const Peer* page);
  // One message from a page; anything that is not a well-formed message for a known window is
  // ignored. A page also tells the size of the desktop it shows, which every program learns.
  void FromPage(Peer& page, std::string_view text);

 private:
  struct Program {
    uint64_t id;
    std::shared_ptr<Peer> peer;
  };
  struct Window {
    std::string key;  // "program:handle", unique on the desktop
    uint64_t program;
    uint64_t handle;
    std::shared_ptr<const std::string> message;  // the page message that shows its last state
  };

  void Broadcast(const std::shared_ptr<const std::string>& message);
  Window* FindWindow(std::string_view key);
  Program* FindProgram(uint64_t id);

  uint64_t nextProgram_ = 1;
  std::vector<Program> programs_;
  std::vector<std::shared_ptr<Peer>> pages_;
  std::vector<Window> windows_;
  std::shared_ptr<const std::string> desktopSize_;  // the message that tells a program its size
};

}  // namespace qvx::display
