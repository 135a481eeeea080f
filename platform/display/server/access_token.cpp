/*
 * Makes the token from the kernel's random source, picks the token out of a request target and
 * compares the two. The parsing functions return views into the target, so its text must outlive
 * them.
 */
#include "access_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace qvx::display {

std::string NewAccessToken() {
  uint8_t bytes[16];
  size_t filled = 0;
  // A call may be interrupted or deliver fewer bytes than asked, so each round continues at
  // `filled`.
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error("cannot read random bytes for the access token");
    filled += size_t(got);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (uint8_t byte : bytes) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 15];
  }
  return token;
}

bool SameToken(std::string_view given, std::string_view expected) {
  // An empty expected token matches nothing, not even an empty given one.
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < expected.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

std::string_view TokenOfTarget(std::string_view target) {
  const size_t question = target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = target.substr(question + 1);
  const size_t fragment = query.find('#');
  if (fragment != std::string_view::npos) query = query.substr(0, fragment);
  // The first match wins and is taken as written, without percent-decoding: "a=1&token=xy&token=z"
  // gives "xy".
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.starts_with("token=")) return pair.substr(6);
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return {};
}

// Without a '?', find returns npos and substr keeps the whole target.
std::string_view PathOfTarget(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace qvx::display
