// cairo, fontconfig and FreeType, loaded when a device context first paints, matches a font or
// reads a glyph, not when the platform is loaded: a job that draws nothing of its own (a PostScript
// document without a watermark) maps none of them nor the seventeen libraries they bring. HarfBuzz
// and FriBidi come later still, with the first text that needs shaping or bidirectional ordering,
// so Latin text never maps them. Calls go through the tables below, named as the libraries name
// their functions.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

namespace qvx::gdi {

#define QVX_CAIRO_CALLS(X)                                                                                     \
  X(cairo_clip) X(cairo_close_path) X(cairo_create) X(cairo_curve_to) X(cairo_destroy) X(cairo_fill)          \
  X(cairo_image_surface_create) X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride)             \
  X(cairo_line_to) X(cairo_move_to) X(cairo_new_path) X(cairo_paint) X(cairo_rectangle) X(cairo_set_fill_rule) \
  X(cairo_set_line_cap) X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_source_rgb) X(cairo_stroke) \
  X(cairo_set_source_surface) X(cairo_surface_destroy) X(cairo_surface_flush) X(cairo_surface_mark_dirty)     \
  X(cairo_surface_status) X(cairo_surface_write_to_png) X(cairo_surface_write_to_png_stream)

#define QVX_FONTCONFIG_CALLS(X)                                                                              \
  X(FcCharSetHasChar) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontList) X(FcFontMatch)             \
  X(FcFontSetDestroy) X(FcFontSort) X(FcObjectSetBuild) X(FcObjectSetDestroy) X(FcPatternAddBool)           \
  X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternGetBool)   \
  X(FcPatternGetCharSet) X(FcPatternGetInteger) X(FcPatternGetString) X(FcWeightFromOpenType)               \
  X(FcWeightToOpenType) X(FcConfigGetConfigFiles) X(FcConfigGetConfigDirs) X(FcConfigGetFontDirs)           \
  X(FcStrListNext) X(FcStrListDone)

#define QVX_FREETYPE_CALLS(X)                                                                                  \
  X(FT_Done_Face) X(FT_Get_Char_Index) X(FT_Get_Sfnt_Table) X(FT_Init_FreeType) X(FT_Load_Glyph) X(FT_New_Face) \
  X(FT_Outline_Decompose) X(FT_Outline_Get_CBox) X(FT_Select_Charmap)

#define QVX_HARFBUZZ_CALLS(X)                                                                                \
  X(hb_blob_create_from_file) X(hb_blob_destroy) X(hb_buffer_add_utf32) X(hb_buffer_create)                   \
  X(hb_buffer_clear_contents) X(hb_buffer_destroy) X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) \
  X(hb_buffer_set_direction) X(hb_buffer_set_language) X(hb_buffer_set_script) X(hb_face_create)              \
  X(hb_face_destroy) X(hb_font_create) X(hb_font_destroy) X(hb_font_make_immutable) X(hb_font_set_scale)      \
  X(hb_language_get_default) X(hb_shape) X(hb_unicode_funcs_get_default) X(hb_unicode_general_category)       \
  X(hb_unicode_script)

#define QVX_FRIBIDI_CALLS(X)                                                                     \
  X(fribidi_get_bidi_types) X(fribidi_get_bracket_types) X(fribidi_get_par_embedding_levels_ex) \
  X(fribidi_reorder_line)

#define QVX_LIBRARY_CALL(name) decltype(&::name) name;

struct CairoCalls {
  QVX_CAIRO_CALLS(QVX_LIBRARY_CALL)
};

struct FontCalls {
  QVX_FONTCONFIG_CALLS(QVX_LIBRARY_CALL)
  QVX_FREETYPE_CALLS(QVX_LIBRARY_CALL)
};

struct ShapingCalls {
  QVX_HARFBUZZ_CALLS(QVX_LIBRARY_CALL)
  QVX_FRIBIDI_CALLS(QVX_LIBRARY_CALL)
};

#undef QVX_LIBRARY_CALL

// Loaded on the first call, then kept for the life of the process. A library that is not
// installed ends the program with a message: the platform cannot draw without it.
const CairoCalls& Cairo();
const FontCalls& Fonts();
const ShapingCalls& Shaping();

}  // namespace qvx::gdi
