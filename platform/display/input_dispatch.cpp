/*
 * Turns one parsed message into at most one call of the seam. The checks run in a fixed order: the
 * type, the top-level window, whether the display was shown the target, then the fields the type
 * needs. Close and move name only a top-level window and are settled first; the other types also
 * need a control in `h`. A refusal by a check or by the seam comes back as false.
 */
#include "input_dispatch.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"

namespace qvx::display {

namespace {

using nlohmann::json;

// A list box holds far fewer entries than this; a longer choice is not a person's.
constexpr size_t kMaxChoice = 1 << 16;

// The range is checked on the 64-bit value before it is narrowed: 4294967296 gives nothing instead
// of wrapping to 0.
std::optional<int> Int(const json& message, const char* field) {
  auto it = message.find(field);
  if (it == message.end() || !it->is_number_integer()) return std::nullopt;
  const int64_t value = it->get<int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return int(value);
}

// A missing field, a negative number and a handle of 0 all come out as null, so one null check in
// the caller covers them.
HWND Window(const json& message, const char* field) {
  auto it = message.find(field);
  if (it == message.end() || !it->is_number_unsigned()) return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(it->get<uint64_t>()));
}

bool Flag(const json& message, const char* field) {
  auto it = message.find(field);
  return it != message.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

bool DispatchInput(const json& message, const user::DisplaySeam& seam, const ShownCheck& shown) {
  if (!message.is_object() || !message.contains("t") || !message["t"].is_string()) return false;
  const std::string& type = message["t"].get_ref<const std::string&>();
  const HWND top = Window(message, "top");
  if (top == nullptr) return false;
  if (type == "close") return shown(top, top) && seam.deliverClose(top);
  if (type == "move") {
    const auto x = Int(message, "x"), y = Int(message, "y");
    return x && y && shown(top, top) && seam.deliverMove(top, *x, *y);
  }
  const HWND control = Window(message, "h");
  // Covers every type below, so a type added after this line cannot reach a control outside `top`.
  if (control == nullptr || !shown(top, control)) return false;
  if (type == "click") return seam.deliverClick(control);
  if (type == "focus") return seam.deliverFocus(control);
  if (type == "dblclick") {
    // An entry of a list by its index, or the control itself.
    if (!message.contains("i")) return seam.deliverDoubleClick(control, -1);
    const auto item = Int(message, "i");
    // -1 already means the control itself, so an index from the message must not be negative.
    return item && *item >= 0 && seam.deliverDoubleClick(control, *item);
  }
  if (type == "text") {
    auto it = message.find("s");
    return it != message.end() && it->is_string() &&
           seam.deliverText(control, base::FromUtf8(it->get_ref<const std::string&>()));
  }
  if (type == "key") {
    const auto vk = Int(message, "vk");
    return vk && *vk > 0 && *vk < 256 &&
           seam.deliverKey(control, UINT(*vk), Flag(message, "shift"), Flag(message, "alt"));
  }
  if (type == "sel") {
    // A text selection, within what a field's 16-bit positions can hold.
    const auto from = Int(message, "from"), to = Int(message, "to");
    return from && to && *from >= 0 && *to >= 0 && *from <= 0x7FFF && *to <= 0x7FFF &&
           seam.deliverTextSelection(control, *from, *to);
  }
  if (type == "select") {
    auto it = message.find("i");
    if (it == message.end() || !it->is_array() || it->size() > kMaxChoice) return false;
    // All entries are converted before the call: one bad entry refuses the whole choice, while an
    // empty array goes on as an empty choice.
    std::vector<int> indices;
    for (const json& index : *it) {
      if (!index.is_number_integer()) return false;
      const int64_t value = index.get<int64_t>();
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
      indices.push_back(int(value));
    }
    return seam.deliverSelect(control, indices);
  }
  return false;
}

}  // namespace qvx::display
