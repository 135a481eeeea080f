// UTF-8 and UTF-16 code point stepping, shared by the code page functions and by every piece of
// the platform that hands wide text to the host (paths, database text, environment).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx::base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step through encoded text: the code point (kReplacementCharacter when the units there do
// not form one), whether they did, and how many units were consumed (at least one).
struct CodePointStep {
  char32_t codePoint;
  bool valid;
  size_t units;
};

CodePointStep NextUtf16(std::u16string_view text);
// Ill-formed input is consumed as its longest valid-looking prefix, so one bad sequence gives
// one replacement character.
CodePointStep NextUtf8(std::string_view text);

// Number of bytes written to out (1 to 4).
size_t EncodeUtf8(char32_t codePoint, char out[4]);
// Number of units written to out (1 or 2).
size_t EncodeUtf16(char32_t codePoint, char16_t out[2]);

// Whole-string conversions; ill-formed units become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace qvx::base
