// Shell helpers over the registry, with their published names and semantics.
#pragma once

#include "winreg.h"

extern "C" {
LONG WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);
LONG WINAPI SHDeleteEmptyKeyW(HKEY hkey, LPCWSTR pszSubKey);
LONG WINAPI SHEnumValueW(HKEY hkey, DWORD dwIndex, PWSTR pszValueName, LPDWORD pcchValueName, LPDWORD pdwType,
                         void* pvData, LPDWORD pcbData);
}
