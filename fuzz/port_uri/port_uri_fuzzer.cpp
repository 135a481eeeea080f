// The port address parser over arbitrary text (UTF-16 units from the input's byte pairs): a port
// it takes must print back to a form it takes again as the same port.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "spooler/port_uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  std::string reason;
  const std::optional<qvx::spooler::PortUri> port = qvx::spooler::ParsePortUri(text, &reason);
  if (!port) {
    if (reason.empty()) std::abort();
    return 0;
  }
  const std::optional<qvx::spooler::PortUri> again = qvx::spooler::ParsePortUri(qvx::spooler::PortUriText(*port), &reason);
  if (!again || again->kind != port->kind || again->path != port->path || again->host != port->host ||
      again->port != port->port || again->queue != port->queue)
    std::abort();
  return 0;
}
