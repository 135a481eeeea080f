// A library with an entry point in the runner form, for the rundll32 tests: it writes whether it
// got a window to own its dialogs, and the arguments, into the file its first argument names.
#include <windows.h>
#include <winnls.h>
#include <winuser.h>

#include <fstream>
#include <string>

DECLSPEC_EXPORT void CALLBACK WriteArgumentsW(HWND owner, HINSTANCE, LPWSTR arguments, int) {
  std::string text(static_cast<size_t>(lstrlenW(arguments)) * 3 + 1, '\0');
  text.resize(static_cast<size_t>(
      WideCharToMultiByte(CP_UTF8, 0, arguments, lstrlenW(arguments), text.data(), static_cast<int>(text.size()), nullptr, nullptr)));
  const std::string file = text.substr(0, text.find(' '));
  std::ofstream(file) << (IsWindow(owner) ? "window" : "none") << '|' << text;
}
