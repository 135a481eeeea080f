// Values that go into the PJL job header: record texts converted to the system's ANSI code page,
// made safe for a quoted PJL string.
#pragma once

#include <windef.h>

#include <cstddef>
#include <memory>

namespace jobscribe {

// A NUL-terminated byte string, or nothing when its conversion or buffer failed.
class PjlValue {
 public:
  PjlValue() = default;

  // The first capacity characters at most (or up to the terminator) of a wide text, converted
  // with CP_ACP and no flags.
  static PjlValue FromWide(const WCHAR* text, size_t capacity);
  // Each character of a wide text written as the single byte of its low eight bits.
  static PjlValue FromWideLowBytes(const WCHAR* text, size_t capacity);
  // A copy of a byte string of at most capacity bytes.
  static PjlValue FromBytes(const char* text, size_t capacity);

  bool Present() const { return bytes_ != nullptr; }
  // The value, or an empty string when it is absent.
  const char* Text() const { return bytes_ ? bytes_.get() : ""; }

 private:
  explicit PjlValue(std::unique_ptr<char[]> bytes);

  std::unique_ptr<char[]> bytes_;
};

// Replaces every quotation mark and every control character (below 32) by a blank, so that a
// value can neither close its quoted string nor start another PJL line or escape sequence.
void MakeQuotable(char* text);

}  // namespace jobscribe
