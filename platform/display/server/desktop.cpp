/*
 * Keeps the latest page message of each shown window and routes between programs and pages. A
 * program's report is wrapped once, then stored and sent to the pages as one shared string; a page
 * that joins later is sent the stored ones. Input runs the other way: its key finds the window,
 * the window names its program, and the key gives way to the handle that program knows. Nothing
 * here locks, so all calls must come from one thread.
 */
#include "desktop.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace qvx::display {

namespace {

using nlohmann::json;

// What a page may ask of a window's program: the seam's input calls.
constexpr std::array<std::string_view, 9> kInputs{"click", "dblclick", "text", "key", "select", "move", "close", "focus", "sel"};

// Two programs may use the same handle value, so the program's id goes in front: handle 65552 of
// program 2 becomes "2:65552".
std::string WindowKey(uint64_t program, uint64_t handle) {
  return std::to_string(program) + ":" + std::to_string(handle);
}

// Invalid UTF-8 in a string is replaced on output; by default dump would throw on it.
std::shared_ptr<const std::string> Message(const json& value) {
  return std::make_shared<const std::string>(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Malformed text gives a discarded value instead of an exception. It is not an object, so the
// callers' first check turns it away.
json Parse(std::string_view text) { return json::parse(text, nullptr, false); }

// A window's report, {"t":"shown"|"changed","hwnd":N,"w":STATE} with its fields in that order, is
// read by its head alone: the state goes on to the pages as it came, checked only to be JSON.
struct Report {
  uint64_t handle;
  // A view into the line that was read, valid only while that line is.
  std::string_view state;
};

// Leaves the text untouched when the prefix is absent, so ReadReport can try "shown" and then
// "changed" at the same place.
bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::optional<Report> ReadReport(std::string_view line) {
  if (!Consume(line, R"({"t":")") || !(Consume(line, "shown") || Consume(line, "changed")) ||
      !Consume(line, R"(","hwnd":)"))
    return std::nullopt;
  uint64_t handle = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), handle);
  if (error != std::errc() || end == line.data()) return std::nullopt;
  line.remove_prefix(size_t(end - line.data()));
  if (!Consume(line, R"(,"w":)") || !line.ends_with('}')) return std::nullopt;
  line.remove_suffix(1);
  // With the report's own closing brace gone, the rest must be one complete object. {"a":1}
  // passes; {"a":1},"b":2 does not, so no field can follow the state.
  if (!line.starts_with('{') || !json::accept(line)) return std::nullopt;
  return Report{handle, line};
}

// A side of the desktop in pixels, or 0 when the field holds none a screen could have.
int64_t Side(const json& message, const char* field) {
  constexpr int64_t kLongest = 1 << 15;
  auto it = message.find(field);
  if (it == message.end() || !it->is_number_integer()) return 0;
  const int64_t side = it->get<int64_t>();
  return side > 0 && side <= kLongest ? side : 0;
}

}  // namespace

uint64_t Desktop::AddProgram(std::shared_ptr<Peer> program) {
  // A program learns the desktop's size at once, or that no page has told it yet.
  static const auto unknown = Message({{"t", "desktop"}});
  program->Send(desktopSize_ ? desktopSize_ : unknown);
  programs_.push_back({nextProgram_, std::move(program)});
  // Ids count up and are not handed out again, so a later program cannot inherit the keys of one
  // that left.
  return nextProgram_++;
}

void Desktop::RemoveProgram(uint64_t program) {
  std::erase_if(programs_, [&](const Program& p) { return p.id == program; });
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->program != program) {
      ++it;
      continue;
    }
    // Built before the erase, which destroys the key it copies.
    Broadcast(Message({{"t", "gone"}, {"key", it->key}}));
    it = windows_.erase(it);
  }
}

bool Desktop::FromProgram(uint64_t program, std::string_view line) {
  if (const std::optional<Report> report = ReadReport(line)) {
    const std::string key = WindowKey(program, report->handle);
    auto shown = std::make_shared<const std::string>(R"({"t":"window","key":")" + key + R"(","program":)" +
                                                     std::to_string(program) + R"(,"w":)" +
                                                     std::string(report->state) + "}");
    // A window reported again keeps its place in the list, so a joining page still gets the order
    // of first showing.
    if (Window* window = FindWindow(key))
      window->message = shown;
    else
      windows_.push_back({key, program, report->handle, shown});
    Broadcast(shown);
    return true;
  }
  const json message = Parse(line);
  if (!message.is_object() || !message.contains("t") || !message["t"].is_string()) return false;
  const std::string& type = message["t"].get_ref<const std::string&>();
  if (type == "destroyed") {
    if (!message.contains("hwnd") || !message["hwnd"].is_number_unsigned()) return false;
    const std::string key = WindowKey(program, message["hwnd"].get<uint64_t>());
    // Destroying an unknown window is still a valid message: it returns true, but the pages are
    // told nothing.
    if (std::erase_if(windows_, [&](const Window& w) { return w.key == key; }) > 0)
      Broadcast(Message({{"t", "gone"}, {"key", key}}));
    return true;
  }
  return false;
}

void Desktop::AddPage(std::shared_ptr<Peer> page) {
  for (const Window& window : windows_) page->Send(window.message);
  pages_.push_back(std::move(page));
}

void Desktop::RemovePage(const Peer* page) {
  std::erase_if(pages_, [&](const std::shared_ptr<Peer>& p) { return p.get() == page; });
}

void Desktop::FromPage(Peer& page, std::string_view text) {
  json message = Parse(text);
  if (!message.is_object() || !message.contains("t") || !message["t"].is_string()) return;
  const std::string type = message["t"].get<std::string>();
  if (type == "ping") {
    // Answers only the page that asked, repeating its id, or null when it sent none.
    page.Send(Message({{"t", "pong"}, {"id", message.value("id", json())}}));
    return;
  }
  if (type == "desktop") {
    const int64_t width = Side(message, "width"), height = Side(message, "height");
    // One unusable side drops the whole message: 1280 by 0 leaves the previous size in force.
    if (width == 0 || height == 0) return;
    // Kept for programs that connect later. With several pages, the last one to tell its size
    // decides for all programs.
    desktopSize_ = Message({{"t", "desktop"}, {"width", width}, {"height", height}});
    for (const Program& program : programs_) program.peer->Send(desktopSize_);
    return;
  }
  if (std::find(kInputs.begin(), kInputs.end(), type) == kInputs.end()) return;
  if (!message.contains("key") || !message["key"].is_string()) return;
  const Window* window = FindWindow(message["key"].get_ref<const std::string&>());
  if (window == nullptr) return;
  Program* program = FindProgram(window->program);
  if (program == nullptr) return;
  message.erase("key");
  // Overwrites a `top` the page may have sent itself, so the handle is the one stored for the key:
  // "2:65552" reaches program 2 as 65552.
  message["top"] = window->handle;
  program->peer->Send(Message(message));
}

void Desktop::Broadcast(const std::shared_ptr<const std::string>& message) {
  for (const auto& page : pages_) page->Send(message);
}

// The pointer leads into the vector and holds only until windows are next added or removed.
Desktop::Window* Desktop::FindWindow(std::string_view key) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.key == key; });
  return it == windows_.end() ? nullptr : &*it;
}

Desktop::Program* Desktop::FindProgram(uint64_t id) {
  auto it = std::find_if(programs_.begin(), programs_.end(), [&](const Program& p) { return p.id == id; });
  return it == programs_.end() ? nullptr : &*it;
}

}  // namespace qvx::display
