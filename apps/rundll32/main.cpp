// rundll32 LIBRARY,ENTRY [ARGS]: loads the library and calls its entry point in the platform's
// runner form, void CALLBACK Entry(HWND, HINSTANCE, LPWSTR arguments, int show), with a hidden
// window of its own to own the dialogs the entry opens. ENTRYW is preferred to ENTRY, which gets
// its arguments in the ANSI code page.
#include <windows.h>
#include <winnls.h>
#include <winuser.h>

#include <cstdio>
#include <string>


namespace {

using WideEntry = void(CALLBACK*)(HWND, HINSTANCE, LPWSTR, int);
using AnsiEntry = void(CALLBACK*)(HWND, HINSTANCE, LPSTR, int);

std::u16string Wide(const std::string& text) {
  std::u16string wide(text.size() + 1, u'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                                      static_cast<int>(wide.size()))));
  return wide;
}

int Usage() {
  std::fputs("usage: rundll32 LIBRARY,ENTRY [ARGUMENTS]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string target = argv[1];
  int next = 2;
  // "LIBRARY,ENTRY" or "LIBRARY ENTRY".
  size_t comma = target.rfind(',');
  if (comma == std::string::npos) {
    if (argc < 3) return Usage();
    target += std::string(",") + argv[2];
    comma = target.rfind(',');
    next = 3;
  }
  const std::string library = target.substr(0, comma);
  const std::string entry = target.substr(comma + 1);
  if (library.empty() || entry.empty()) return Usage();
  std::string arguments;
  for (int i = next; i < argc; ++i) {
    if (!arguments.empty()) arguments += ' ';
    arguments += argv[i];
  }

  const std::u16string libraryName = Wide(library);
  const HMODULE module = LoadLibraryW(libraryName.c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "rundll32: cannot load %s (error %u)\n", library.c_str(), GetLastError());
    return 1;
  }
  const auto wide = reinterpret_cast<WideEntry>(GetProcAddress(module, (entry + "W").c_str()));
  const auto ansi = wide == nullptr ? reinterpret_cast<AnsiEntry>(GetProcAddress(module, entry.c_str())) : nullptr;
  if (wide == nullptr && ansi == nullptr) {
    std::fprintf(stderr, "rundll32: %s has no entry point %s\n", library.c_str(), entry.c_str());
    FreeLibrary(module);
    return 1;
  }
  const HWND owner = CreateWindowExW(0, u"#32770", u"rundll32", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  std::u16string text = Wide(arguments);
  if (wide != nullptr) {
    wide(owner, module, text.data(), SW_SHOWNORMAL);
  } else {
    std::string narrow(text.size() * 2 + 1, '\0');
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                                           static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(static_cast<size_t>(length > 0 ? length : 0));
    ansi(owner, module, narrow.data(), SW_SHOWNORMAL);
  }
  DestroyWindow(owner);
  FreeLibrary(module);
  return 0;
}
