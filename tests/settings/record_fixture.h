// Records as the host prepares them, and byte-level views for comparing them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "devmode_defaults.h"
#include "plugin_devmode.h"

// A zero-filled buffer that has been through the default request.
inline PluginDevmode DefaultedRecord() {
  PluginDevmode record;
  std::memset(&record, 0, sizeof(record));
  SetDevmodeDefaults(&record);
  return record;
}

inline const unsigned char* Bytes(const void* record) { return static_cast<const unsigned char*>(record); }

inline bool SameBytes(const void* a, const void* b, size_t from, size_t to) {
  return std::memcmp(Bytes(a) + from, Bytes(b) + from, to - from) == 0;
}

// The text up to its terminator, or the whole field when it holds none.
template <size_t N>
std::u16string TextOf(const WCHAR (&text)[N]) {
  return std::u16string(text, std::find(text, text + N, u'\0'));
}
