// Answers in the spooler's buffer protocol: one contiguous caller buffer holds the structures
// (an array for enumerations) followed by the strings and device modes they point to. A buffer
// that is missing or too small gets FALSE, ERROR_INSUFFICIENT_BUFFER and the size needed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "windef.h"
#include "wingdi.h"

namespace qvx::spooler {

// Hands out the variable part of the answer. While measuring it hands out scratch space, so the
// same filling code runs for the size query and for the answer.
class InfoPacker {
 public:
  // A terminated copy of `text`.
  LPWSTR String(std::u16string_view text);
  // A list of terminated strings ended by an empty one.
  LPWSTR StringList(const std::vector<std::u16string>& texts);
  // A copy of the device mode, or null when there is none.
  LPDEVMODEW Devmode(const std::optional<std::vector<BYTE>>& devmode);

 private:
  friend BOOL PackInfo(size_t, size_t, const std::function<void(InfoPacker&, size_t, void*)>&, LPBYTE, DWORD, LPDWORD);
  explicit InfoPacker(BYTE* data) : data_(data) {}
  BYTE* Take(size_t size, size_t alignment);

  BYTE* data_;  // null while measuring
  size_t used_ = 0;
  std::vector<std::vector<BYTE>> scratch_;
};

// `count` structures of `structSize` bytes; fill(packer, index, structure) fills each one.
// Sets *pcbNeeded in every case.
BOOL PackInfo(size_t structSize, size_t count, const std::function<void(InfoPacker&, size_t, void*)>& fill,
              LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded);

// The structure type's fill for PackInfo.
template <class Info, class Fill>
std::function<void(InfoPacker&, size_t, void*)> Filling(Fill fill) {
  return [fill](InfoPacker& packer, size_t index, void* info) { fill(packer, index, *static_cast<Info*>(info)); };
}

// A device mode handed in by a caller: its public part and private part, when the sizes it states
// are sound.
std::optional<std::vector<BYTE>> CopyDevmode(const DEVMODEW* devmode);

}  // namespace qvx::spooler
