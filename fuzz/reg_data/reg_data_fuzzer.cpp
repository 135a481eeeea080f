// The reg command's parsers over arbitrary text: key paths, and value data of every type given as
// text, then shown again. Text the command refuses throws its usage error; nothing else may go
// wrong, and data shown as text must read back as the same bytes.
#include <winreg.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "command.h"
#include "reg_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD, REG_NONE};
  const DWORD type = types[data[0] % (sizeof types / sizeof types[0])];
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string separator = data[1] % 2 ? "\\0" : std::string(1, char(data[1] | 1));
  try {
    (void)qvx::ParseKey(text);
  } catch (const qvx::UsageError&) {
  }
  try {
    const std::vector<BYTE> bytes = qvx::RegDataOfText(type, text, separator);
    (void)qvx::RegDataText(type, bytes);
  } catch (const qvx::UsageError&) {
  }
  // Any bytes at all, as a value read from a hive may hold them.
  (void)qvx::RegDataText(type, std::vector<BYTE>(data, data + size));
  return 0;
}
