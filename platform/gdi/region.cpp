/*
 * Keeps a region as a list of rectangles that do not overlap and combines such lists for clipping.
 * Combine builds its modes from pairwise Intersect and from Subtract, which cuts rectangles into
 * pieces with SubtractRect. The lack of overlap must hold in every result, since Complexity adds
 * up areas. Right and bottom edges lie outside a rectangle, and empty rectangles are not stored.
 */
#include "gdi/region.h"

#include <wingdi.h>

#include <algorithm>

namespace qvx::gdi {
namespace {

// Rectangles that only share an edge do not intersect. out is written even when the result is
// false.
bool Intersect(const RECT& a, const RECT& b, RECT& out) {
  out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return !RectEmpty(out);
}

// The parts of r outside cut: up to four rectangles (above, below, left, right).
void SubtractRect(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
  RECT overlap;
  if (!Intersect(r, cut, overlap)) {
    out.push_back(r);
    return;
  }
  // The strips above and below take the full width, the side pieces only the overlap's rows, so no
  // corner is covered twice. Cutting {2, 3, 5, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 6,
  // 10, 10}, {0, 3, 2, 6} and {5, 3, 10, 6}.
  if (r.top < overlap.top) out.push_back({r.left, r.top, r.right, overlap.top});
  if (overlap.bottom < r.bottom) out.push_back({r.left, overlap.bottom, r.right, r.bottom});
  if (r.left < overlap.left) out.push_back({r.left, overlap.top, overlap.left, overlap.bottom});
  if (overlap.right < r.right) out.push_back({overlap.right, overlap.top, r.right, overlap.bottom});
}

}  // namespace

RECT NormalizedRect(const RECT& rect) {
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
}

bool RectEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

Region::Region(const RECT& rect) {
  const RECT r = NormalizedRect(rect);
  if (!RectEmpty(r)) rects_.push_back(r);
}

Region Region::Subtract(const Region& a, const Region& b) {
  std::vector<RECT> pieces = a.rects_;
  // Each cut works on what the earlier cuts left.
  for (const RECT& cut : b.rects_) {
    std::vector<RECT> next;
    for (const RECT& piece : pieces) SubtractRect(piece, cut, next);
    pieces = std::move(next);
  }
  Region result;
  result.rects_ = std::move(pieces);
  return result;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  Region result;
  switch (mode) {
    case RGN_AND:
      for (const RECT& x : a.rects_)
        for (const RECT& y : b.rects_) {
          RECT overlap;
          if (Intersect(x, y, overlap)) result.rects_.push_back(overlap);
        }
      return result;
    case RGN_OR:
      // b is taken out of a first so that the shared part is stored once.
      result = Subtract(a, b);
      result.rects_.insert(result.rects_.end(), b.rects_.begin(), b.rects_.end());
      return result;
    case RGN_DIFF:
      return Subtract(a, b);
    case RGN_XOR: {
      result = Subtract(a, b);
      const Region other = Subtract(b, a);
      result.rects_.insert(result.rects_.end(), other.rects_.begin(), other.rects_.end());
      return result;
    }
    default:
      // RGN_COPY and unknown modes give a unchanged.
      return a;
  }
}

RECT Region::Box() const {
  if (rects_.empty()) return {0, 0, 0, 0};
  RECT box = rects_.front();
  for (const RECT& r : rects_) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

int Region::Complexity() const {
  if (rects_.empty()) return NULLREGION;
  // Pieces that exactly tile their box still make one rectangle.
  const RECT box = Box();
  // The sum is the covered area only because pieces do not overlap. {0, 0, 5, 10} and {5, 0, 10,
  // 10} give 50 + 50 = 100, the area of their box, so SIMPLEREGION.
  long long area = 0;
  for (const RECT& r : rects_) area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  return area == static_cast<long long>(box.right - box.left) * (box.bottom - box.top) ? SIMPLEREGION : COMPLEXREGION;
}


}  // namespace qvx::gdi
