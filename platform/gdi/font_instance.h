// A font object as a device context uses it: the matched face at a size in device units, with
// its rotation and decorations, and the integer metrics the text calls report.
#pragma once

#include <wingdi.h>

#include <memory>

#include "gdi/font_face.h"

namespace qvx::gdi {

struct FontInstance {
  std::shared_ptr<const FontFace> face;
  LOGFONTW logfont{};
  double em = 0;        // device units per em
  double xScale = 1;    // horizontal stretch asked for by lfWidth
  double angle = 0;     // baseline direction, degrees counter-clockwise on the page
  bool underline = false;
  bool strikeout = false;

  // Font units to device units, vertically.
  double Scale() const { return em / face->Metrics().unitsPerEm; }
  LONG Ascent() const;
  LONG Descent() const;
  LONG Height() const { return Ascent() + Descent(); }
  TEXTMETRICW TextMetrics() const;
};

// logicalPixelsY sizes a request of height 0 (a 12-point font). Null when no face can be opened.
std::shared_ptr<const FontInstance> ResolveFont(const LOGFONTW& logfont, int logicalPixelsY);

}  // namespace qvx::gdi
