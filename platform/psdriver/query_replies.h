// The byte lists the core driver's helper interfaces read and answer, shared by the UI helper
// and the render helper. Internal to the platform.
#pragma once

#include <windef.h>
#include <winerror.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

// Terminated strings followed by an empty one.
template <typename Text>
std::string MultiSz(const std::vector<Text>& items) {
  std::string list;
  for (const Text& item : items) {
    list += item;
    list += '\0';
  }
  list += '\0';
  return list;
}

// Calls each(item) for the items of a multi-sz of cb bytes, in order; false when it is not
// terminated within them (each has seen the items before the fault).
template <typename Each>
bool ForEachInMultiSz(PCSTR list, DWORD cb, Each each) {
  if (list == nullptr) return false;
  for (DWORD at = 0; at < cb;) {
    const void* end = std::memchr(list + at, 0, cb - at);
    if (end == nullptr) return false;
    const std::string_view item(list + at, static_cast<const char*>(end) - (list + at));
    if (item.empty()) return true;
    each(item);
    at += static_cast<DWORD>(item.size()) + 1;
  }
  return false;
}

// Splits a multi-sz of cb bytes; false when it is not terminated within them.
inline bool SplitMultiSz(PCSTR list, DWORD cb, std::vector<std::string_view>& items) {
  return ForEachInMultiSz(list, cb, [&](std::string_view item) { items.push_back(item); });
}

// The size protocol of every query: the bytes needed are always reported; a missing or short
// buffer gets nothing and E_OUTOFMEMORY.
inline HRESULT CopyOut(const void* data, size_t size, void* output, DWORD cbSize, PDWORD pcbNeeded) {
  if (pcbNeeded == nullptr) return E_INVALIDARG;
  *pcbNeeded = static_cast<DWORD>(size);
  if (output == nullptr || cbSize < size) return E_OUTOFMEMORY;
  std::memcpy(output, data, size);
  return S_OK;
}

inline HRESULT CopyOut(std::string_view bytes, void* output, DWORD cbSize, PDWORD pcbNeeded) {
  return CopyOut(bytes.data(), bytes.size(), output, cbSize, pcbNeeded);
}

// The answer of a query that takes a buffer, its size and where to say the size it needs
// (GetPrinterW, GetPrinterDriverW, ...); empty on failure. Most answers fit a first block of a few
// kilobytes, so the query runs once; a larger one runs again with the size it asked for.
template <typename Query>
std::vector<BYTE> QueryBlock(Query query) {
  constexpr DWORD kFirstBlock = 4096;
  std::vector<BYTE> block(kFirstBlock);
  DWORD needed = 0;
  if (query(block.data(), kFirstBlock, &needed)) return block;
  if (needed <= kFirstBlock) return {};
  block.assign(needed, 0);
  if (!query(block.data(), needed, &needed)) return {};
  return block;
}

}  // namespace qvx::psdriver
