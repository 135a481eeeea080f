// Wide string length, comparison and bounded copy.
#include <winbase.h>

#include <string_view>

#include "base/case_map.h"

namespace {

// A negative count means null-terminated text. A count from 0 up is taken as given, so zeros
// inside the text are compared like other units.
std::u16string_view View(LPCWCH text, int count) {
  if (text == nullptr) return {};
  if (count >= 0) return {text, static_cast<size_t>(count)};
  return {text};
}

// <0, 0 or >0 as the first difference orders the two texts; the shorter one first on a tie.
int CompareUnits(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // The order is by code unit, not by locale. Folding also moves letters against punctuation:
    // 'a' (0x61) sorts after '_' (0x5F), but as 'A' (0x41) before it.
    const char16_t x = ignoreCase ? qvx::base::ToUpperUnit(a[i]) : a[i];
    const char16_t y = ignoreCase ? qvx::base::ToUpperUnit(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// A missing string orders before every present one, as the published functions do.
int CompareTerminated(LPCWSTR a, LPCWSTR b, bool ignoreCase) {
  // The subtraction gives -1 when only a is missing, 1 when only b is, and 0 when both are.
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return CompareUnits(a, b, ignoreCase);
}

}  // namespace

extern "C" int WINAPI lstrlenW(LPCWSTR lpString) {
  return lpString == nullptr ? 0 : static_cast<int>(std::u16string_view(lpString).size());
}

extern "C" int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return CompareTerminated(lpString1, lpString2, false);
}

extern "C" int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return CompareTerminated(lpString1, lpString2, true);
}

extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  if (lpString1 == nullptr || iMaxLength <= 0) return lpString1;
  int i = 0;
  // iMaxLength includes the terminator, so copying "hello" with 4 gives "hel". A null source gives
  // an empty string.
  for (; lpString2 != nullptr && i + 1 < iMaxLength && lpString2[i] != 0; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = 0;
  return lpString1;
}

extern "C" int WINAPI CompareStringOrdinal(LPCWCH lpString1, int cchCount1, LPCWCH lpString2, int cchCount2,
                                           BOOL bIgnoreCase) {
  if (lpString1 == nullptr || lpString2 == nullptr || cchCount1 < -1 || cchCount2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int order = CompareUnits(View(lpString1, cchCount1), View(lpString2, cchCount2), bIgnoreCase != FALSE);
  // The CSTR_ results are 1, 2 and 3, which leaves 0 free to mean failure.
  return order < 0 ? CSTR_LESS_THAN : order == 0 ? CSTR_EQUAL : CSTR_GREATER_THAN;
}
