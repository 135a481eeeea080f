// The classic help viewer: this platform reads no classic help files, and says so.
#include <winbase.h>
#include <winuser.h>

extern "C" BOOL WINAPI WinHelpW(HWND, LPCWSTR lpszHelp, UINT, ULONG_PTR) {
  SetLastError(lpszHelp == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
  return FALSE;
}
