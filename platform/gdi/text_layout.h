// Text laid out for drawing: each character's glyph and its place along the baseline, the
// baseline's start and direction on the page, and the run's outlines as a path.
#pragma once

#include <windef.h>

#include <memory>
#include <string_view>
#include <vector>

#include "gdi/font_instance.h"
#include "gdi/path.h"

namespace qvx::gdi {

struct GlyphRun {
  std::shared_ptr<const FontInstance> font;
  std::vector<char32_t> characters;
  std::vector<unsigned> glyphs;
  std::vector<double> offsets;  // distance of each glyph from the origin along the baseline
  bool explicitOffsets = false;  // placed by the caller's widths rather than the font's advances
  double width = 0;              // the advance of the whole run
  PathPoint origin;              // start of the baseline, device units

  // Unit vectors, device space with y down: along the baseline, and towards the glyphs' bottoms.
  PathPoint Along() const;
  PathPoint Down() const;
  // Maps font units of glyph i (y up) to device units.
  Transform GlyphTransform(size_t i) const;
  // Glyph outlines plus the underline and strikeout bars.
  Path Outlines() const;
  // The underline and strikeout bars alone.
  Path Decorations() const;
  // The text's cell (advance by ascent plus descent) as a path, for opaque backgrounds.
  Path Cell() const;
};

// Lays text out with its left end of the baseline at origin; dx, when given, holds the distance
// from each character to the next (as in ExtTextOutW).
GlyphRun LayoutText(std::shared_ptr<const FontInstance> font, std::u16string_view text, const INT* dx);

// The advance of text in device units, as GetTextExtentPoint32W reports it.
LONG TextWidth(const FontInstance& font, std::u16string_view text);

}  // namespace qvx::gdi
