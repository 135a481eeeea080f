// rundll32 MODULE,ENTRY [ARGS]: loads a module and calls one of its exports in the runner's form,
// ENTRY(HWND, HINSTANCE, LPSTR arguments, int show), as a process of its own. Its exit status is
// the entry's result (a dialog's, for a prompt), 1 when the module or entry cannot be found.
#include <winbase.h>
#include <winuser.h>

#include <cstdio>
#include <string>

#include "base/unicode.h"

namespace {

using RunEntry = INT_PTR(WINAPI*)(HWND, HINSTANCE, LPSTR, int);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rundll32 MODULE,ENTRY [ARGUMENTS]\n");
    return 2;
  }
  const std::string target = argv[1];
  const size_t comma = target.rfind(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == target.size()) {
    std::fprintf(stderr, "rundll32: '%s' is not MODULE,ENTRY\n", target.c_str());
    return 2;
  }
  const std::string module = target.substr(0, comma), entry = target.substr(comma + 1);
  std::string arguments;
  for (int i = 2; i < argc; ++i) arguments += (i > 2 ? " " : "") + std::string(argv[i]);

  const HMODULE library = LoadLibraryW(qvx::base::FromUtf8(module).c_str());
  if (library == nullptr) {
    std::fprintf(stderr, "rundll32: cannot load %s\n", module.c_str());
    return 1;
  }
  const auto run = reinterpret_cast<RunEntry>(GetProcAddress(library, entry.c_str()));
  if (run == nullptr) {
    std::fprintf(stderr, "rundll32: %s has no entry %s\n", module.c_str(), entry.c_str());
    FreeLibrary(library);
    return 1;
  }
  const INT_PTR result = run(nullptr, library, arguments.data(), SW_SHOW);
  FreeLibrary(library);
  return static_cast<int>(result);
}
