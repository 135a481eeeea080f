/*
 * Builds a path element by element so that a path which is not empty always starts with a move.
 */
#include "gdi/path.h"

namespace qvx::gdi {

void Path::MoveTo(PathPoint p) { elements_.push_back({PathElement::Kind::kMove, {p}}); }

void Path::LineTo(PathPoint p) {
  // A line needs a start: an empty path begins at the line's own end, as a move would.
  if (elements_.empty()) return MoveTo(p);
  elements_.push_back({PathElement::Kind::kLine, {p}});
}

void Path::CurveTo(PathPoint c1, PathPoint c2, PathPoint end) {
  // With no current point, the curve starts at its own first control point.
  if (elements_.empty()) MoveTo(c1);
  elements_.push_back({PathElement::Kind::kCurve, {c1, c2, end}});
}

void Path::Close() {
  // Closing an empty or just closed path adds nothing.
  if (!elements_.empty() && elements_.back().kind != PathElement::Kind::kClose)
    elements_.push_back({PathElement::Kind::kClose, {}});
}

void Path::AddRectangle(double left, double top, double right, double bottom) {
  MoveTo({left, top});
  LineTo({right, top});
  LineTo({right, bottom});
  LineTo({left, bottom});
  Close();
}

void Path::Append(const Path& other, const Transform& transform) {
  // Elements are copied, so other stays unchanged. It must not be this path, since push_back can
  // invalidate the loop's iterators.
  for (PathElement element : other.elements_) {
    for (PathPoint& point : element.points) point = transform.Apply(point);
    elements_.push_back(element);
  }
}

}  // namespace qvx::gdi
