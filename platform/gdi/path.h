// A path in device units (y down): subpaths of lines and cubic curves. Drawing calls build one
// while a path bracket is open, text adds its glyph outlines, and the surfaces fill or stroke it.
#pragma once

#include <vector>

namespace qvx::gdi {

struct PathPoint {
  double x = 0;
  double y = 0;
};

struct PathElement {
  enum class Kind { kMove, kLine, kCurve, kClose };
  Kind kind;
  PathPoint points[3];  // kLine, kMove: points[0]; kCurve: two controls, then the end
};

// An affine map x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
struct Transform {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  PathPoint Apply(PathPoint p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
};

class Path {
 public:
  void MoveTo(PathPoint p);
  void LineTo(PathPoint p);
  void CurveTo(PathPoint c1, PathPoint c2, PathPoint end);
  void Close();
  // A closed rectangle with corners (left, top) and (right, bottom).
  void AddRectangle(double left, double top, double right, double bottom);
  // Appends other's elements mapped through transform.
  void Append(const Path& other, const Transform& transform);

  bool Empty() const { return elements_.empty(); }
  const std::vector<PathElement>& Elements() const { return elements_; }

 private:
  std::vector<PathElement> elements_;
};

}  // namespace qvx::gdi
