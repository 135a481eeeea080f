// Finding loaded modules by name and naming a module's file.
#include <winbase.h>

#include <string>

#include "base/module_map.h"
#include "base/unicode.h"

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (lpModuleName == nullptr) return qvx::base::ProgramModule();
  HMODULE module = qvx::base::FindLoadedModule(qvx::base::ToUtf8(lpModuleName));
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

// The published rules: the length without terminator when the path fits; otherwise the path is
// cut to nSize - 1 characters, terminated, and nSize is returned with ERROR_INSUFFICIENT_BUFFER.
extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  const auto path = qvx::base::ModulePath(hModule == nullptr ? qvx::base::ProgramModule() : hModule);
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (lpFilename == nullptr || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string wide = qvx::base::FromUtf8(*path);
  if (wide.size() < nSize) {
    wide.copy(lpFilename, wide.size());
    lpFilename[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
  }
  wide.copy(lpFilename, nSize - 1);
  lpFilename[nSize - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}
