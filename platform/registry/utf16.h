// UTF-16 <-> UTF-8 for hive names, which are also file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx::registry {

// None when the text holds an unpaired surrogate.
std::optional<std::string> ToUtf8(std::u16string_view text);
// None when the bytes are not well-formed UTF-8.
std::optional<std::u16string> ToUtf16(std::string_view text);

}  // namespace qvx::registry
