#include "gdi/drawing_libraries.h"

#include "library_loader.h"

namespace qvx::gdi {

namespace {

constexpr const char* kCairo = "libcairo.so.2";
constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kFreeType = "libfreetype.so.6";

using libraries::LoadOnFirstUse;
using libraries::Resolve;

}  // namespace

const CairoCalls& Cairo() {
  static const CairoCalls calls = [] {
    CairoCalls table{};
    void* cairo = LoadOnFirstUse(kCairo);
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
    void* fontconfig = LoadOnFirstUse(kFontconfig);
    void* freetype = LoadOnFirstUse(kFreeType);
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
