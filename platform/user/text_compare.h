// Case-insensitive comparison of UTF-16 texts, as list boxes, combo boxes and class names use it.
#pragma once

#include <string_view>

#include "base/case_map.h"

namespace qvx::user {

inline int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t count = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < count; ++i) {
    const char16_t x = base::ToUpperUnit(a[i]);
    const char16_t y = base::ToUpperUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace qvx::user
