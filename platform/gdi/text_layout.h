// Text laid out for drawing: each glyph, the face it comes from and its place along the baseline,
// the baseline's start and direction on the page, and the run's outlines as a path.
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
  // The faces the glyphs come from: the selected font's first, then those that stand in for
  // characters it lacks.
  std::vector<const FontFace*> faces;
  std::vector<unsigned char> faceOf;  // index into faces by glyph; empty when every glyph is the first's
  std::vector<char32_t> characters;  // by glyph, the character it shows on its own; 0 for part of a shaped cluster
  std::vector<unsigned> glyphs;
  std::vector<double> offsets;  // distance of each glyph from the origin along the baseline
  std::vector<double> rises;    // distance of each glyph above the baseline; empty when all sit on it
  bool explicitOffsets = false;  // placed by the offsets rather than by the faces' advances
  double width = 0;              // the advance of the whole run
  PathPoint origin;              // start of the baseline, device units

  const FontFace& FaceOf(size_t i) const { return *faces[faceOf.empty() ? 0 : faceOf[i]]; }
  // Device units per font unit of glyph i's face.
  double ScaleOf(size_t i) const { return font->em / FaceOf(i).Metrics().unitsPerEm; }
  // The index of face in faces, adding it; 0 (the selected face) when a run holds too many.
  unsigned char FaceIndex(const FontFace* face);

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

 private:
  // Font units of the selected face at the start of the baseline.
  Transform BaselineTransform() const;
};

// Lays text out with its left end of the baseline at origin; dx, when given, holds the distance
// from each character to the next (as in ExtTextOutW). Characters the selected face lacks come
// from the faces fontconfig finds for them; text in scripts that need it is shaped, and
// right-to-left runs are laid out in visual order.
GlyphRun LayoutText(std::shared_ptr<const FontInstance> font, std::u16string_view text, const INT* dx);

// The advance of text in device units, as GetTextExtentPoint32W reports it.
LONG TextWidth(const std::shared_ptr<const FontInstance>& font, std::u16string_view text);

}  // namespace qvx::gdi
