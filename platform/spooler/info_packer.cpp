/*
 * Packs an array of structures and the data they point to into one caller buffer, in two passes.
 * PackInfo runs the fill callback once against scratch memory to total the sizes, then, if the
 * buffer is large enough, again against the real one. Take is the allocator behind String,
 * StringList and Devmode, so both passes count alike as long as fill asks for the same pieces in
 * the same order.
 */
#include "spooler/info_packer.h"

#include <cstring>
#include <string>

#include "winerror.h"
#include "winbase.h"

namespace qvx::spooler {

namespace {

// Everything up to and including dmFields: what any device mode must carry.
constexpr size_t kSmallestDevmode = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

size_t Align(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

}  // namespace

BYTE* InfoPacker::Take(size_t size, size_t alignment) {
  used_ = Align(used_, alignment);
  BYTE* place;
  if (data_ != nullptr) {
    place = data_ + used_;
  } else {
    // One vector per piece: growing scratch_ moves the inner vectors but leaves their storage, and
    // so the pointers already handed out, in place.
    scratch_.emplace_back(size);
    place = scratch_.back().data();
  }
  used_ += size;
  return place;
}

LPWSTR InfoPacker::String(std::u16string_view text) {
  auto* place = reinterpret_cast<WCHAR*>(Take((text.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
  std::memcpy(place, text.data(), text.size() * sizeof(WCHAR));
  place[text.size()] = u'\0';
  return place;
}

LPWSTR InfoPacker::StringList(const std::vector<std::u16string>& texts) {
  std::u16string joined;
  for (const std::u16string& text : texts) {
    joined += text;
    joined += u'\0';
  }
  // String adds the closing null: {"a", "b"} becomes a, 0, b, 0, 0.
  return String(joined);
}

LPDEVMODEW InfoPacker::Devmode(const std::optional<std::vector<BYTE>>& devmode) {
  if (!devmode) return nullptr;
  BYTE* place = Take(devmode->size(), alignof(void*));
  std::memcpy(place, devmode->data(), devmode->size());
  return reinterpret_cast<LPDEVMODEW>(place);
}

BOOL PackInfo(size_t structSize, size_t count, const std::function<void(InfoPacker&, size_t, void*)>& fill,
              LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
  // Rounded up so the variable part starts aligned: three 12-byte structures take 36 bytes, which
  // becomes 40 with 8-byte pointers.
  const size_t fixed = Align(structSize * count, alignof(void*));
  size_t needed = fixed;
  {
    InfoPacker measure(nullptr);
    std::vector<BYTE> info(structSize);
    for (size_t i = 0; i < count; ++i) fill(measure, i, info.data());
    needed += measure.used_;
  }
  if (pcbNeeded != nullptr) *pcbNeeded = DWORD(needed);
  if (buffer == nullptr || cbBuf < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Fields that fill leaves alone read as zero or null.
  std::memset(buffer, 0, needed);
  // The variable part starts pointer-aligned when the caller's buffer is.
  InfoPacker packer(buffer + fixed);
  for (size_t i = 0; i < count; ++i) fill(packer, i, buffer + i * structSize);
  return TRUE;
}

std::optional<std::vector<BYTE>> CopyDevmode(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmSize < kSmallestDevmode) return std::nullopt;
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

}  // namespace qvx::spooler
