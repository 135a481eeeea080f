// Text from the command line shown back to the user: control characters appear as escapes (\n,
// \t, \x1B), so a refused value cannot move the cursor, clear the screen or forge a line.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

std::string EscapedText(std::string_view text);

}  // namespace qvx
