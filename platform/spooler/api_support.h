// Small pieces every spooler entry point shares.
#pragma once

#include <string_view>

#include "winbase.h"
#include "windef.h"

namespace qvx::spooler {

inline BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

inline std::u16string_view View(LPCWSTR text) { return text == nullptr ? std::u16string_view() : std::u16string_view(text); }

// This spooler serves the local machine only: no server name, or an empty one.
inline bool IsLocalServer(LPCWSTR name) { return View(name).empty(); }

// The one environment, named or left out.
bool IsOurEnvironment(LPCWSTR environment);

}  // namespace qvx::spooler
