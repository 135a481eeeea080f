/*
 * Turns a window's state into the text of one JSON object, built up in a single string. WindowJson
 * writes the window's own fields and has WriteControl add an object per control, both through a
 * JsonWriter that tracks only whether a comma is due. Nesting is not checked, so callers must
 * match each Open with a Close and follow each Key with exactly one value. Pictures pass through
 * Base64 first.
 */
#include "window_json.h"

#include <cstdint>
#include <cstdio>

#include "base/unicode.h"

namespace qvx::display {

namespace {

// fresh_ means that no comma is due. Open('{'), Key("a"), Value(1), Key("b"), Value(2), Close('}')
// gives {"a":1,"b":2}: Open and Key set the flag, a value clears it, and so the second key gets
// its comma.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  // The key is written without escaping, so it must be free of quotes, backslashes and control
  // characters.
  JsonWriter& Key(const char* key) {
    Separate();
    out_ += '"';
    out_ += key;
    out_ += "\":";
    fresh_ = true;
    return *this;
  }
  void Open(char bracket) {
    Separate();
    out_ += bracket;
    fresh_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    // Needed after an empty list, where no value has cleared the flag; otherwise the next key
    // would follow "[]" without a comma.
    fresh_ = false;
  }

  void Value(int64_t value) {
    Separate();
    out_ += std::to_string(value);
  }
  void Value(uint64_t value) {
    Separate();
    out_ += std::to_string(value);
  }
  // Without this overload an int would be ambiguous between the int64_t, uint64_t and bool
  // versions.
  void Value(int value) { Value(int64_t{value}); }
  void Value(bool value) {
    Separate();
    out_ += value ? "true" : "false";
  }
  void Value(const std::string& text) {
    Separate();
    out_ += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out_ += escaped;
      } else {
        out_ += c;
      }
    }
    out_ += '"';
  }
  void Value(const std::u16string& text) { Value(base::ToUtf8(text)); }

  template <typename List>
  void Values(const List& list) {
    Open('[');
    for (const auto& value : list) Value(value);
    Close(']');
  }

  // Written as four edges in the order left, top, right, bottom, not as a position and size.
  void Rect(const RECT& r) { Values(std::initializer_list<int64_t>{r.left, r.top, r.right, r.bottom}); }

 private:
  // A comma before every value but the first of its object or array, and none after a key.
  void Separate() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }

  std::string& out_;
  bool fresh_ = true;
};

uint64_t Handle(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// The fields up to "pos" are always written. The later ones are left out when empty, so a reader
// must take a missing one as empty.
void WriteControl(JsonWriter& w, const user::ControlState& c) {
  w.Open('{');
  w.Key("h").Value(Handle(c.handle));
  w.Key("id").Value(c.id);
  w.Key("kind").Value(c.kind);
  w.Key("text").Value(c.text);
  w.Key("name").Value(c.accessibleName);
  w.Key("rect").Rect(c.rect);
  w.Key("enabled").Value(c.enabled);
  w.Key("visible").Value(c.visible);
  w.Key("focused").Value(c.focused);
  w.Key("password").Value(c.password);
  w.Key("multiline").Value(c.multiline);
  w.Key("readOnly").Value(c.readOnly);
  w.Key("checked").Value(c.checked);
  w.Key("items").Values(c.items);
  w.Key("selected").Values(c.selected);
  w.Key("toggles").Value(c.toggles);
  w.Key("min").Value(c.rangeMin);
  w.Key("max").Value(c.rangeMax);
  w.Key("pos").Value(c.position);
  if (!c.ticks.empty()) w.Key("ticks").Values(c.ticks);
  if (!c.columnWidths.empty()) w.Key("widths").Values(c.columnWidths);
  if (!c.headers.empty()) w.Key("headers").Values(c.headers);
  if (!c.align.empty()) w.Key("align").Value(c.align);
  if (!c.textSelection.empty()) w.Key("sel").Values(c.textSelection);
  if (!c.png.empty()) w.Key("png").Value(Base64(c.png));
  if (!c.itemPngs.empty()) {
    std::vector<std::string> pictures;
    for (const auto& png : c.itemPngs) pictures.push_back(Base64(png));
    w.Key("itemPngs").Values(pictures);
  }
  w.Close('}');
}

}  // namespace

// Each three bytes become four characters of six bits: 77, 97, 110 gives "TWFu". A remainder is
// padded to four characters: 77, 97 gives "TWE=" and 77 alone gives "TQ==". Empty input gives an
// empty string.
std::string Base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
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

std::string WindowJson(const user::WindowState& state) {
  std::string out;
  // Only an estimate to save reallocations; the string grows past it when needed.
  out.reserve(512 + state.controls.size() * 256);
  JsonWriter w(out);
  w.Open('{');
  w.Key("hwnd").Value(Handle(state.handle));
  w.Key("caption").Value(state.caption);
  w.Key("rect").Rect(state.rect);
  w.Key("client").Rect(state.client);
  w.Key("owner").Value(Handle(state.owner));
  w.Key("enabled").Value(state.enabled);
  w.Key("visible").Value(state.visible);
  w.Key("controls").Open('[');
  for (const user::ControlState& control : state.controls) WriteControl(w, control);
  w.Close(']');
  w.Key("tabs").Values(state.tabs);
  w.Key("currentTab").Value(state.currentTab);
  w.Close('}');
  return out;
}

}  // namespace qvx::display
