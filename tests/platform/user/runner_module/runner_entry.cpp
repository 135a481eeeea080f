// A library with an entry point in the runner form, for the rundll32 tests: it writes whether it
// got a window to own its dialogs, and the arguments, into the file its first argument names.
#include <windows.h>
#include <winuser.h>

#include <fstream>
#include <string>

#include "base/unicode.h"

DECLSPEC_EXPORT void CALLBACK WriteArgumentsW(HWND owner, HINSTANCE, LPWSTR arguments, int) {
  const std::string text = qvx::base::ToUtf8(arguments);
  const std::string file = text.substr(0, text.find(' '));
  std::ofstream(file) << (IsWindow(owner) ? "window" : "none") << '|' << text;
}
