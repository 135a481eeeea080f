/*
 * Each factory copies a length-limited text into a new byte buffer and hands it to the private
 * constructor, which blanks whatever would break a quoted PJL string. The factories differ in how
 * characters become bytes. A null text or a failed allocation or conversion gives a value for
 * which Present() is false, while an empty text gives a present, empty value.
 */
#include "pjl_value.h"

#include <winnls.h>

#include <cstring>
#include <new>

namespace jobscribe {

namespace {

// The capacity is tested before the character, so a full field without a terminator is not read
// past its end.
size_t BoundedLength(const WCHAR* text, size_t capacity) {
  size_t length = 0;
  while (length < capacity && text[length] != 0) ++length;
  return length;
}

std::unique_ptr<char[]> AllocateBytes(size_t size) { return std::unique_ptr<char[]>(new (std::nothrow) char[size]); }

}  // namespace

PjlValue::PjlValue(std::unique_ptr<char[]> bytes) : bytes_(std::move(bytes)) {
  if (bytes_) MakeQuotable(bytes_.get());
}

PjlValue PjlValue::FromWide(const WCHAR* text, size_t capacity) {
  if (text == nullptr) return {};
  // A terminated copy, so the conversion counts its terminator and an empty text converts too.
  const size_t length = BoundedLength(text, capacity);
  std::unique_ptr<WCHAR[]> wide(new (std::nothrow) WCHAR[length + 1]);
  if (!wide) return {};
  std::memcpy(wide.get(), text, length * sizeof(WCHAR));
  wide[length] = 0;

  // This call only measures: "Ab" gives 3, terminator included. The second call must fill exactly
  // that many bytes, or the value is dropped.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.get(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::unique_ptr<char[]> bytes = AllocateBytes(static_cast<size_t>(size));
  if (!bytes) return {};
  if (WideCharToMultiByte(CP_ACP, 0, wide.get(), -1, bytes.get(), size, nullptr, nullptr) != size) return {};
  bytes[size - 1] = '\0';
  return PjlValue(std::move(bytes));
}

PjlValue PjlValue::FromWideLowBytes(const WCHAR* text, size_t capacity) {
  if (text == nullptr) return {};
  const size_t length = BoundedLength(text, capacity);
  std::unique_ptr<char[]> bytes = AllocateBytes(length + 1);
  if (!bytes) return {};
  // A character whose low byte is 0 is a control character like any other: it becomes a blank
  // rather than cutting the value short.
  for (size_t i = 0; i < length; ++i) {
    // U+0141 gives 0x41, "A"; U+0100 gives 0 and so becomes a blank.
    const auto byte = static_cast<char>(text[i] & 0xFF);
    bytes[i] = byte == '\0' ? ' ' : byte;
  }
  bytes[length] = '\0';
  return PjlValue(std::move(bytes));
}

PjlValue PjlValue::FromBytes(const char* text, size_t capacity) {
  if (text == nullptr) return {};
  const size_t length = strnlen(text, capacity);
  std::unique_ptr<char[]> bytes = AllocateBytes(length + 1);
  if (!bytes) return {};
  std::memcpy(bytes.get(), text, length);
  bytes[length] = '\0';
  return PjlValue(std::move(bytes));
}

void MakeQuotable(char* text) {
  for (; *text != '\0'; ++text) {
    // Compared as unsigned, because a signed char of 0x80 or above is negative and would count as
    // below 32.
    const auto byte = static_cast<unsigned char>(*text);
    if (byte == '"' || byte < 32) *text = ' ';
  }
}

}  // namespace jobscribe
