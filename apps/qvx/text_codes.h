// Text between the programs' UTF-8 and the platform's UTF-16, through the platform's code pages.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// Ill-formed UTF-8 becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);
bool IsUtf8(std::string_view text);
// Text in the ANSI code page (Windows-1252).
std::u16string FromAnsi(std::string_view text);

}  // namespace qvx
