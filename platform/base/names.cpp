// The user's logon name and the computer's name, with the published buffer rules.
#include <lmcons.h>
#include <unistd.h>
#include <winbase.h>

#include <string>
#include <string_view>

#include "base/state_root.h"
#include "base/unicode.h"
#include "base/windows_1252.h"

namespace {

// Both names follow one protocol: *size is the capacity in characters including the
// terminator; when it is too small the call fails with tooSmallError and *size becomes the
// capacity needed. On success *size is the length copied, with the terminator for user names
// and without it for computer names.
template <typename Char>
BOOL CopyName(std::basic_string_view<Char> name, Char* buffer, LPDWORD size, DWORD tooSmallError,
              bool countTerminator) {
  if (size == nullptr || (buffer == nullptr && *size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto needed = static_cast<DWORD>(name.size() + 1);
  if (*size < needed) {
    *size = needed;
    SetLastError(tooSmallError);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *size = countTerminator ? needed : needed - 1;
  return TRUE;
}

std::u16string UserName() {
  std::u16string name = qvx::base::FromUtf8(qvx::base::CurrentUserName());
  if (name.size() > UNLEN) name.resize(UNLEN);
  return name;
}

// The host's short name (up to the first dot), cut to the published maximum length.
std::u16string ComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return u"localhost";
  std::string_view name(host);
  name = name.substr(0, name.find('.'));
  std::u16string wide = qvx::base::FromUtf8(name);
  if (wide.size() > MAX_COMPUTERNAME_LENGTH) wide.resize(MAX_COMPUTERNAME_LENGTH);
  return wide;
}

}  // namespace

extern "C" BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  const std::u16string name = UserName();
  return CopyName<WCHAR>(name, lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}

extern "C" BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  const std::string name = qvx::base::ToAnsi(UserName());
  return CopyName<CHAR>(name, lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}

extern "C" BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  const std::u16string name = ComputerName();
  return CopyName<WCHAR>(name, lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}

extern "C" BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  const std::string name = qvx::base::ToAnsi(ComputerName());
  return CopyName<CHAR>(name, lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}
