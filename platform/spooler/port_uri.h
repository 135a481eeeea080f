// The ports a printer can use: file:PATH (the job replaces the file; a folder gets one file per
// job), socket://HOST[:PORT] (raw TCP, port 9100 unless given) and cups:QUEUE (a raw CUPS job).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx::spooler {

enum class PortKind { File, Socket, Cups };

struct PortUri {
  PortKind kind = PortKind::File;
  std::string path;   // File: absolute
  std::string host;   // Socket: a name or address, without brackets
  uint16_t port = 0;  // Socket
  std::string queue;  // Cups
};

inline constexpr uint16_t kAppSocketPort = 9100;

// None, with the reason, when `text` is not a port of this spooler. A relative file path is taken
// from the working directory, so the printer keeps naming the same file wherever jobs come from.
std::optional<PortUri> ParsePortUri(std::u16string_view text, std::string* reason);

// The form a printer record keeps: the file port's path made absolute.
std::u16string PortUriText(const PortUri& port);

}  // namespace qvx::spooler
