// Text that a glyph per character cannot show: marks placed on their letters, letters that join
// (Arabic, the Indic scripts), right-to-left runs. HarfBuzz shapes it, FriBidi orders it.
#pragma once

#include <windef.h>

#include <vector>

#include "gdi/text_layout.h"

namespace qvx::gdi {

// False for the characters no face draws (controls): they keep the selected face's missing glyph.
bool HasFallback(char32_t character);

// True for a character that needs shaping or bidirectional ordering; text in the scripts that draw
// a glyph per character (Latin, Greek, Cyrillic, CJK, symbols) takes the character maps alone,
// as the platform's text output does.
bool NeedsShaping(char32_t character);

// Lays out run.characters (logical order) into run's glyphs: items of one embedding level, script
// and face each, shaped, in visual order from the origin to the right. units and dx as for
// LayoutText (units is only read with dx). Afterwards run.characters holds a character by glyph.
void ShapeText(GlyphRun& run, const std::vector<unsigned char>& units, const INT* dx);

}  // namespace qvx::gdi
