// Regions as sets of non-overlapping rectangles: enough for clip regions made of rectangles and
// their combinations.
#pragma once

#include <windef.h>

#include <vector>

namespace qvx::gdi {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& rect);

  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF of two regions.
  static Region Combine(const Region& a, const Region& b, int mode);

  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  RECT Box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;

 private:
  static Region Subtract(const Region& a, const Region& b);
  std::vector<RECT> rects_;
};

// The rectangle with its corners in order; empty when it has no area.
RECT NormalizedRect(const RECT& rect);
bool RectEmpty(const RECT& rect);

}  // namespace qvx::gdi
