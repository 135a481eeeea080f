// Filling callers' buffers the way the registry functions report names and data.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "windef.h"

namespace qvx::registry {

// Copies the name with its terminator when it fits in *capacity characters; otherwise copies as
// much as fits, still terminated, so the buffer always holds a string. *capacity becomes the
// name's length without terminator. False when the name did not fit.
inline bool CopyName(std::u16string_view name, LPWSTR buffer, LPDWORD capacity) {
  const bool fits = name.size() < *capacity;
  if (*capacity > 0) {
    const size_t copied = fits ? name.size() : *capacity - 1;
    std::memcpy(buffer, name.data(), copied * sizeof(WCHAR));
    buffer[copied] = u'\0';
  }
  *capacity = DWORD(name.size());
  return fits;
}

// Reports the data's size in *size and copies the data when a buffer is given and large enough.
// False when a buffer was given that is too small.
inline bool CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  if (size == nullptr) return true;
  const bool fits = buffer == nullptr || data.size() <= *size;
  if (buffer != nullptr && fits && !data.empty()) std::memcpy(buffer, data.data(), data.size());
  *size = DWORD(data.size());
  return fits;
}

}  // namespace qvx::registry
