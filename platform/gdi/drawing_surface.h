// Where a device context's drawing goes. Device contexts turn every drawing call into these
// few operations in device units (y down); a raster surface paints pixels, the PostScript surface
// writes the page's PostScript.
#pragma once

#include <windef.h>

#include "gdi/path.h"
#include "gdi/region.h"
#include "gdi/text_layout.h"

namespace qvx::gdi {

enum class FillRule { kEvenOdd, kNonZero };

struct StrokeStyle {
  COLORREF color = 0;
  double width = 0;  // 0: the thinnest line the device draws
};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;
  // clip, when not null, limits the operation to its rectangles.
  virtual void Fill(const Path& path, COLORREF color, FillRule rule, const Region* clip) = 0;
  virtual void Stroke(const Path& path, const StrokeStyle& style, const Region* clip) = 0;
  // Filled glyphs of a run (a surface may keep them as text rather than outlines).
  virtual void ShowText(const GlyphRun& run, COLORREF color, const Region* clip) = 0;
};

}  // namespace qvx::gdi
