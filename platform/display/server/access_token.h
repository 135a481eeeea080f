// The display's access token: a fresh random value per server start that every request must carry.
#pragma once

#include <string>
#include <string_view>

namespace qvx::display {

// 128 random bits from the operating system, as 32 lowercase hexadecimal digits.
std::string NewAccessToken();

// Compares in time that depends only on the lengths, so a guess learns nothing from the answer's
// timing about how much of it was right.
bool SameToken(std::string_view given, std::string_view expected);

// The value of the `token` parameter in a request target's query ("/ws?token=..."), empty when
// there is none.
std::string_view TokenOfTarget(std::string_view target);

// The target without its query.
std::string_view PathOfTarget(std::string_view target);

}  // namespace qvx::display
