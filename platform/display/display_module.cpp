// The display module: loaded into a program when it shows its first top-level window, it reports
// the program's windows to the root's display server and hands a person's input from there back
// to the window system. Without a server the reports are dropped and the windows work headless;
// a server started later gets every window on the next window shown, within a second of the next
// change, or, once the program had a server that went away, within a second of its start.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "display_socket.h"
#include "input_dispatch.h"
#include "user/display_backend.h"
#include "window_json.h"

namespace qvx::display {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr auto kRetryInterval = std::chrono::seconds(1);
constexpr auto kDesktopWait = std::chrono::milliseconds(500);
constexpr size_t kMaxLine = 1 << 20;

class DisplayLink final : public user::DisplayBackend {
 public:
  explicit DisplayLink(const user::DisplaySeam& seam) : seam_(seam) {}

  // Reaches the server before the program's first window is placed, and waits a moment for the
  // desktop it tells of (its size, or that no page shows one yet), so that the window is centred
  // on the desktop a person sees.
  void ConnectFirst() {
    std::unique_lock lock(mutex_);
    lastAttempt_ = Clock::now();
    ConnectLocked();
    if (fd_ >= 0) desktopTold_.wait_for(lock, kDesktopWait, [this] { return desktopHeard_; });
  }

  void WindowShown(const user::WindowState& state) override { Report(state, "shown", true); }
  void WindowChanged(const user::WindowState& state) override { Report(state, "changed", false); }

  void WindowDestroyed(HWND window) override {
    std::lock_guard lock(mutex_);
    if (shown_.erase(Handle(window)) == 0 || fd_ < 0) return;
    SendLocked(json{{"t", "destroyed"}, {"hwnd", Handle(window)}}.dump() + "\n");
  }

 private:
  struct Shown {
    std::string line;  // the message that shows its last state to a server that connects
    std::set<uintptr_t> controls;
  };

  static uintptr_t Handle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

  void Report(const user::WindowState& state, const char* type, bool connectNow) {
    const std::string head = R"(","hwnd":)" + std::to_string(Handle(state.handle)) + R"(,"w":)";
    const std::string body = WindowJson(state) + "}\n";
    std::lock_guard lock(mutex_);
    Shown& shown = shown_[Handle(state.handle)];
    shown.line = R"({"t":"shown)" + head + body;
    shown.controls.clear();
    for (const user::ControlState& control : state.controls) shown.controls.insert(Handle(control.handle));
    if (fd_ >= 0) {
      SendLocked(R"({"t":")" + std::string(type) + head + body);
      return;
    }
    const Clock::time_point now = Clock::now();
    if (!connectNow && now - lastAttempt_ < kRetryInterval) return;
    lastAttempt_ = now;
    ConnectLocked();
  }

  void ConnectLocked() {
    fd_ = ConnectToDisplay();
    if (fd_ < 0) return;
    std::thread(&DisplayLink::ReadInput, this, fd_).detach();
    for (const auto& [handle, shown] : shown_) SendLocked(shown.line);
  }

  // A failed write ends the connection; the reader sees it end and closes the descriptor.
  void SendLocked(const std::string& line) {
    for (size_t sent = 0; sent < line.size() && fd_ >= 0;) {
      const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        shutdown(fd_, SHUT_RDWR);
        fd_ = -1;
        return;
      }
      sent += size_t(n);
    }
  }

  bool IsShown(HWND top, HWND control) {
    std::lock_guard lock(mutex_);
    auto it = shown_.find(Handle(top));
    return it != shown_.end() && (control == top || it->second.controls.contains(Handle(control)));
  }

  void ReadInput(int fd) {
    std::string buffer;
    char chunk[16384];
    for (;;) {
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      buffer.append(chunk, size_t(n));
      size_t start = 0;
      for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
        OnLine(json::parse(std::string_view(buffer).substr(start, end - start), nullptr, false));
      buffer.erase(0, start);
      if (buffer.size() > kMaxLine) break;
    }
    {
      std::lock_guard lock(mutex_);
      if (fd_ == fd) fd_ = -1;
    }
    close(fd);
    Reconnect();
  }

  // The server went away: a display server started again for the root gets the windows still
  // shown, whether or not they change meanwhile.
  void Reconnect() {
    for (;;) {
      std::this_thread::sleep_for(kRetryInterval);
      std::lock_guard lock(mutex_);
      if (fd_ >= 0 || shown_.empty()) return;
      lastAttempt_ = Clock::now();
      ConnectLocked();
      if (fd_ >= 0) return;
    }
  }

  // A person's input, or the size of the desktop the page shows.
  void OnLine(const json& message) {
    if (message.is_object() && message.contains("t") && message["t"] == "desktop") {
      const json &width = message.value("width", json()), &height = message.value("height", json());
      if (width.is_number_integer() && height.is_number_integer())
        seam_.setDesktopSize(width.get<int>(), height.get<int>());
      std::lock_guard lock(mutex_);
      desktopHeard_ = true;
      desktopTold_.notify_all();
      return;
    }
    DispatchInput(message, seam_, [this](HWND top, HWND control) { return IsShown(top, control); });
  }

  const user::DisplaySeam seam_;
  std::mutex mutex_;
  int fd_ = -1;
  Clock::time_point lastAttempt_{};
  std::condition_variable desktopTold_;
  bool desktopHeard_ = false;
  std::map<uintptr_t, Shown> shown_;  // by handle: handles grow, so this is the order they were made
};

}  // namespace

}  // namespace qvx::display

// The module's one entry, which the window system calls once it has loaded the module: the
// process's display link, which lives as long as the process, becomes its display.
extern "C" __attribute__((visibility("default"))) bool QvxDisplayAttach(const qvx::user::DisplaySeam& seam) {
  static auto* link = new qvx::display::DisplayLink(seam);
  seam.setDisplayBackend(link);
  link->ConnectFirst();
  return true;
}
