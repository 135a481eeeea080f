/*
 * Fills three tables of function pointers from shared libraries opened by name. Each accessor
 * builds its table in a function-local static, so the first call loads the libraries and resolves
 * every listed name, threads that arrive meanwhile wait, and later calls just return the finished
 * table.
 */
#include "gdi/drawing_libraries.h"

#include "library_loader.h"

namespace qvx::gdi {

namespace {

constexpr const char* kCairo = "libcairo.so.2";
constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kFreeType = "libfreetype.so.6";
constexpr const char* kHarfBuzz = "libharfbuzz.so.0";
constexpr const char* kFriBidi = "libfribidi.so.0";

using libraries::LoadOnFirstUse;
using libraries::Resolve;

// Resolves every call of a list (the tables' macros) from one library into table.
#define QVX_RESOLVE_CALLS(CALLS, table, library) \
  do {                                           \
    auto& into = table;                          \
    const char* from = library;                  \
    void* handle = LoadOnFirstUse(from);         \
    CALLS(QVX_RESOLVE_ONE)                       \
  } while (false)
// Uses handle, from and into of the block it expands in; the one name serves as symbol and as
// table member, so a call added to a header list is resolved too.
#define QVX_RESOLVE_ONE(name) Resolve(handle, from, #name, into.name);

}  // namespace

const CairoCalls& Cairo() {
  static const CairoCalls calls = [] {
    CairoCalls table{};
    QVX_RESOLVE_CALLS(QVX_CAIRO_CALLS, table, kCairo);
    return table;
  }();
  return calls;
}

const FontCalls& Fonts() {
  static const FontCalls calls = [] {
    FontCalls table{};
    QVX_RESOLVE_CALLS(QVX_FONTCONFIG_CALLS, table, kFontconfig);
    QVX_RESOLVE_CALLS(QVX_FREETYPE_CALLS, table, kFreeType);
    return table;
  }();
  return calls;
}

// One table for both, so the first use of either library loads the other.
const ShapingCalls& Shaping() {
  static const ShapingCalls calls = [] {
    ShapingCalls table{};
    QVX_RESOLVE_CALLS(QVX_HARFBUZZ_CALLS, table, kHarfBuzz);
    QVX_RESOLVE_CALLS(QVX_FRIBIDI_CALLS, table, kFriBidi);
    return table;
  }();
  return calls;
}

}  // namespace qvx::gdi
