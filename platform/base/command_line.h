// Splitting a command line into arguments by the platform's published rules, so programs get
// the arguments a caller quoted for them, with no shell in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvx::base {

// The program name ends at the first blank, or is everything between a leading quote and the
// next quote. In the other arguments blanks and tabs separate unless quoted; 2n backslashes
// before a quote give n backslashes and the quote toggles quoting, 2n+1 give n and a literal
// quote; inside quotes "" is a literal quote; other backslashes are literal.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

}  // namespace qvx::base
