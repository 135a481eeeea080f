// The ANSI code page of the platform, Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx::base {

inline constexpr unsigned kAnsiCodePage = 1252;

char16_t DecodeWindows1252(unsigned char byte);
// The byte for a code point, or nothing when the code page lacks it.
std::optional<unsigned char> EncodeWindows1252(char32_t codePoint);

// Wide text in the ANSI code page; characters it lacks become '?'.
std::string ToAnsi(std::u16string_view text);

}  // namespace qvx::base
