#include "gdi/drawing_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace qvx::gdi {

namespace {

constexpr const char* kCairo = "libcairo.so.2";
constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kFreeType = "libfreetype.so.6";

[[noreturn]] void Missing(const char* library, const char* what) {
  std::fprintf(stderr, "qvx: cannot use %s (%s): %s\n", library, what, dlerror());
  std::abort();
}

void* Open(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) Missing(library, "not loaded");
  return handle;
}

template <class Function>
void Resolve(void* handle, const char* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr) Missing(library, name);
}

}  // namespace

const CairoCalls& Cairo() {
  static const CairoCalls calls = [] {
    CairoCalls table{};
    void* cairo = Open(kCairo);
#define QVX_RESOLVE(name) Resolve(cairo, kCairo, #name, table.name);
    QVX_CAIRO_CALLS(QVX_RESOLVE)
#undef QVX_RESOLVE
    return table;
  }();
  return calls;
}

const FontCalls& Fonts() {
  static const FontCalls calls = [] {
    FontCalls table{};
    void* fontconfig = Open(kFontconfig);
    void* freetype = Open(kFreeType);
#define QVX_RESOLVE(name) Resolve(fontconfig, kFontconfig, #name, table.name);
    QVX_FONTCONFIG_CALLS(QVX_RESOLVE)
#undef QVX_RESOLVE
#define QVX_RESOLVE(name) Resolve(freetype, kFreeType, #name, table.name);
    QVX_FREETYPE_CALLS(QVX_RESOLVE)
#undef QVX_RESOLVE
    return table;
  }();
  return calls;
}

}  // namespace qvx::gdi
