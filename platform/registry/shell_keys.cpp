// SHDeleteKeyW, SHDeleteEmptyKeyW, SHEnumValueW.
#include "registry/key_deletion.h"
#include "shlwapi.h"

using namespace qvx::registry;

extern "C" {

// A null pszSubKey is passed on and, unlike in RegDeleteKeyW, means the key of hkey itself.
LONG WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return DeleteKeyBelow(hkey, pszSubKey, DeleteRule::WithSubkeys);
}

LONG WINAPI SHDeleteEmptyKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return DeleteKeyBelow(hkey, pszSubKey, DeleteRule::IfEmpty);
}

LONG WINAPI SHEnumValueW(HKEY hkey, DWORD dwIndex, PWSTR pszValueName, LPDWORD pcchValueName, LPDWORD pdwType,
                         void* pvData, LPDWORD pcbData) {
  // The checks of RegEnumValueW apply here too: a missing name buffer or name count gives
  // ERROR_INVALID_PARAMETER.
  return RegEnumValueW(hkey, dwIndex, pszValueName, pcchValueName, nullptr, pdwType, static_cast<LPBYTE>(pvData),
                       pcbData);
}

}  // extern "C"
