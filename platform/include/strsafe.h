// Bounded string functions: every copy truncates to the destination's capacity and terminates.
#pragma once

#include "winerror.h"

#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057L)

// Copies at most cchDest - 1 characters of pszSrc and always terminates; reports truncation.
inline HRESULT StringCchCopyNW(WCHAR* pszDest, size_t cchDest, const WCHAR* pszSrc, size_t cchToCopy) {
  if (pszDest == nullptr || cchDest == 0) return STRSAFE_E_INVALID_PARAMETER;
  size_t i = 0;
  for (; pszSrc != nullptr && i < cchToCopy && pszSrc[i] != 0; ++i) {
    if (i + 1 == cchDest) {
      pszDest[i] = 0;
      return STRSAFE_E_INSUFFICIENT_BUFFER;
    }
    pszDest[i] = pszSrc[i];
  }
  pszDest[i] = 0;
  return S_OK;
}

inline HRESULT StringCchCopyW(WCHAR* pszDest, size_t cchDest, const WCHAR* pszSrc) {
  return StringCchCopyNW(pszDest, cchDest, pszSrc, static_cast<size_t>(-1));
}

// Length of psz, which must be terminated within cchMax characters.
inline HRESULT StringCchLengthW(const WCHAR* psz, size_t cchMax, size_t* pcchLength) {
  size_t n = 0;
  if (psz != nullptr)
    while (n < cchMax && psz[n] != 0) ++n;
  const bool ok = psz != nullptr && n < cchMax;
  if (pcchLength != nullptr) *pcchLength = ok ? n : 0;
  return ok ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}

inline HRESULT StringCchCatW(WCHAR* pszDest, size_t cchDest, const WCHAR* pszSrc) {
  size_t used = 0;
  if (FAILED(StringCchLengthW(pszDest, cchDest, &used))) return STRSAFE_E_INVALID_PARAMETER;
  return StringCchCopyW(pszDest + used, cchDest - used, pszSrc);
}
