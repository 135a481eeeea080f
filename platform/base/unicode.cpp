/*
 * Converts between UTF-8 and UTF-16 one code point at a time. The whole-string functions loop over
 * the text: a Next function decodes the front, an Encode function writes the code point in the
 * other form, and the consumed units are dropped. Bad input does not stop a conversion, because
 * the decoders hand back a replacement character and still move forward.
 */
#include "base/unicode.h"

namespace qvx::base {

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The text must not be empty, as the first unit is read unchecked.
CodePointStep NextUtf16(std::u16string_view text) {
  const char32_t first = text[0];
  if (IsHighSurrogate(first)) {
    // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600. An unpaired high half consumes only itself, so the unit after it is decoded on its
    // own.
    if (text.size() > 1 && IsLowSurrogate(text[1]))
      return {0x10000 + ((first - 0xD800) << 10) + (static_cast<char32_t>(text[1]) - 0xDC00), true, 2};
    return {kReplacementCharacter, false, 1};
  }
  if (IsLowSurrogate(first)) return {kReplacementCharacter, false, 1};
  return {first, true, 1};
}

CodePointStep NextUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, true, 1};
  size_t length = 0;
  char32_t codePoint = 0;
  // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    // E0 80 would spell a value below U+0800, which has a shorter form, and ED A0 would begin a
    // surrogate. F0 and F4 below are narrowed likewise, to start at U+10000 and end at U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, false, 1};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {kReplacementCharacter, false, i};
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool inRange = i == 1 ? byte >= low && byte <= high : IsContinuation(byte);
    // The offending byte is not consumed, as it may start a character: E2 82 41 gives one
    // replacement for two bytes, then 'A'. The full E2 82 AC gives U+20AC.
    if (!inRange) return {kReplacementCharacter, false, i};
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {codePoint, true, length};
}

// The value is not checked: it must be at most U+10FFFF, and a surrogate would be written as three
// bytes.
size_t EncodeUtf8(char32_t codePoint, char out[4]) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

size_t EncodeUtf16(char32_t codePoint, char16_t out[2]) {
  if (codePoint < 0x10000) {
    out[0] = static_cast<char16_t>(codePoint);
    return 1;
  }
  // What is left fits in 20 bits, ten for each half: U+1F600 leaves 0xF600, giving D83D and DE00.
  codePoint -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  return 2;
}

std::string ToUtf8(std::u16string_view text) {
  std::string result;
  // A lower bound, since each UTF-16 unit yields at least one byte; the string grows for text
  // beyond ASCII.
  result.reserve(text.size());
  while (!text.empty()) {
    const CodePointStep step = NextUtf16(text);
    char bytes[4];
    result.append(bytes, EncodeUtf8(step.codePoint, bytes));
    text.remove_prefix(step.units);
  }
  return result;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string result;
  // Always enough, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
  result.reserve(text.size());
  while (!text.empty()) {
    const CodePointStep step = NextUtf8(text);
    char16_t units[2];
    result.append(units, EncodeUtf16(step.codePoint, units));
    text.remove_prefix(step.units);
  }
  return result;
}

}  // namespace qvx::base
