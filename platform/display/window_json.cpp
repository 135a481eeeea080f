#include "window_json.h"

#include <cstdint>

#include "base/unicode.h"

namespace qvx::display {

namespace {

using nlohmann::json;

uint64_t Handle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

json Rect(const RECT& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

json Texts(const std::vector<std::u16string>& texts) {
  json list = json::array();
  for (const std::u16string& text : texts) list.push_back(base::ToUtf8(text));
  return list;
}

json ControlJson(const user::ControlState& c) {
  json control{
      {"h", Handle(c.handle)},
      {"id", c.id},
      {"kind", c.kind},
      {"text", base::ToUtf8(c.text)},
      {"name", base::ToUtf8(c.accessibleName)},
      {"rect", Rect(c.rect)},
      {"enabled", c.enabled},
      {"visible", c.visible},
      {"focused", c.focused},
      {"password", c.password},
      {"multiline", c.multiline},
      {"readOnly", c.readOnly},
      {"checked", c.checked},
      {"items", Texts(c.items)},
      {"selected", c.selected},
      {"min", c.rangeMin},
      {"max", c.rangeMax},
      {"pos", c.position},
  };
  if (!c.png.empty()) control["png"] = Base64(c.png);
  return control;
}

}  // namespace

std::string Base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = uint32_t(bytes[i]) << 16 | (two ? uint32_t(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

json WindowJson(const user::WindowState& w) {
  json controls = json::array();
  for (const user::ControlState& control : w.controls) controls.push_back(ControlJson(control));
  return {
      {"hwnd", Handle(w.handle)},
      {"caption", base::ToUtf8(w.caption)},
      {"rect", Rect(w.rect)},
      {"client", Rect(w.client)},
      {"owner", Handle(w.owner)},
      {"enabled", w.enabled},
      {"visible", w.visible},
      {"controls", std::move(controls)},
      {"tabs", Texts(w.tabs)},
      {"currentTab", w.currentTab},
  };
}

}  // namespace qvx::display
