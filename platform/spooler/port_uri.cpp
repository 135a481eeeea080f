/*
 * Turns port text into a PortUri and back. ParsePortUri picks a parser by the text's
 * case-sensitive prefix; each parser checks its own part and returns either a filled PortUri or,
 * through Fail, nullopt with a reason. PortUriText writes the full form, so a socket port left out
 * of the input appears as a number in the output.
 */
#include "spooler/port_uri.h"

#include <charconv>
#include <filesystem>

#include "base/unicode.h"

namespace qvx::spooler {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::optional<PortUri> Fail(std::string* reason, std::string text) {
  *reason = std::move(text);
  return std::nullopt;
}

// Accepts HOST, HOST:PORT, [HOST] and [HOST]:PORT. Brackets let a host hold colons: "[::1]:9100"
// gives host "::1" and port 9100, while "fe80::1" without them is split at its first colon and
// fails on the port text ":1".
std::optional<PortUri> ParseSocket(std::string_view rest, std::string* reason) {
  PortUri uri;
  uri.kind = PortKind::Socket;
  uri.port = kAppSocketPort;
  std::string_view portText;
  if (StartsWith(rest, "[")) {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) return Fail(reason, "unclosed '[' in the host");
    uri.host = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest[0] != ':') return Fail(reason, "unexpected text after the host");
    if (!rest.empty()) portText = rest.substr(1);
  } else {
    const size_t colon = rest.find(':');
    uri.host = rest.substr(0, colon);
    if (colon != std::string_view::npos) portText = rest.substr(colon + 1);
  }
  if (uri.host.empty()) return Fail(reason, "no host");
  if (uri.host.find_first_of("/?#@ \t") != std::string::npos) return Fail(reason, "the host holds a character hosts cannot");
  // A colon with nothing after it, as in "host:", must fail rather than fall back to the default
  // port, so the colon counts even when portText is empty.
  if (!portText.empty() || rest.find(':') != std::string_view::npos) {
    unsigned number = 0;
    // from_chars stops at the first character that is no digit, so the end must be checked: "91x"
    // stops after 91 and is refused.
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), number);
    if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() || number == 0 ||
        number > 65535)
      return Fail(reason, "the port must be a number from 1 to 65535");
    uri.port = uint16_t(number);
  }
  return uri;
}

std::optional<PortUri> ParseCups(std::string_view queue, std::string* reason) {
  if (queue.empty()) return Fail(reason, "no queue name");
  for (const char c : queue)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '#' || c == 0x7F)
      return Fail(reason, "a queue name cannot hold spaces, '/', '#' or control characters");
  PortUri uri;
  uri.kind = PortKind::Cups;
  uri.queue = queue;
  return uri;
}

std::optional<PortUri> ParseFile(std::string_view path, std::string* reason) {
  if (path.empty()) return Fail(reason, "no file path");
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return Fail(reason, "the file path cannot be made absolute: " + ec.message());
  PortUri uri;
  // Once absolute, the path no longer depends on the current directory of whoever opens it.
  uri.path = absolute.lexically_normal().string();
  return uri;
}

}  // namespace

std::optional<PortUri> ParsePortUri(std::u16string_view text, std::string* reason) {
  const std::string uri = base::ToUtf8(text);
  if (uri.find('\0') != std::string::npos) return Fail(reason, "a port cannot hold a null character");
  if (StartsWith(uri, "file:")) return ParseFile(std::string_view(uri).substr(5), reason);
  if (StartsWith(uri, "socket://")) return ParseSocket(std::string_view(uri).substr(9), reason);
  if (StartsWith(uri, "cups:")) return ParseCups(std::string_view(uri).substr(5), reason);
  return Fail(reason, "unknown kind of port: use file:PATH, socket://HOST[:PORT] or cups:QUEUE");
}

std::u16string PortUriText(const PortUri& port) {
  switch (port.kind) {
    case PortKind::File:
      return base::FromUtf8("file:" + port.path);
    case PortKind::Socket: {
      // A host with a colon needs its brackets back, or ParseSocket would split it in the wrong
      // place.
      const bool bracket = port.host.find(':') != std::string::npos;
      return base::FromUtf8("socket://" + (bracket ? "[" + port.host + "]" : port.host) + ":" + std::to_string(port.port));
    }
    case PortKind::Cups:
      return base::FromUtf8("cups:" + port.queue);
  }
  return {};
}

}  // namespace qvx::spooler
