// Lines, rectangles and the path bracket. While a path is open, lines, rectangles and text add to
// it instead of drawing; StrokePath, FillPath and StrokeAndFillPath then draw it and use it up.
#include <wingdi.h>
#include <winbase.h>
#include <winerror.h>

#include "gdi/drawing_paint.h"

using namespace qvx::gdi;

namespace {

bool Recording(const DrawingContext& context) { return context.path.phase == PathBracket::Phase::kOpen; }

FillRule Rule(const DrawingState& state) {
  // Any mode other than WINDING counts as even-odd.
  return state.polyFillMode == WINDING ? FillRule::kNonZero : FillRule::kEvenOdd;
}

// Fills before stroking, so the outline lies on top of the fill. A brush without a colour or a pen
// without a stroke style skips its step, and a context without a surface draws nothing, yet the
// callers still report success.
void Draw(DrawingContext& context, const Path& path, bool fill, bool stroke) {
  DrawingSurface* surface = context.Surface();
  if (surface == nullptr) return;
  // Stays in scope through both drawing calls, because clip may point into it.
  std::optional<Region> storage;
  const Region* clip = OperationClip(context.state, nullptr, storage);
  if (fill)
    if (const std::optional<COLORREF> color = BrushColor(context.state))
      surface->Fill(path, *color, Rule(context.state), clip);
  if (stroke)
    if (const std::optional<StrokeStyle> style = PenStroke(context.state)) surface->Stroke(path, *style, clip);
}

BOOL UsePath(HDC hdc, bool fill, bool stroke) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  // Only a path ended by EndPath can be drawn; one still open is refused and left as it is.
  if (context->path.phase != PathBracket::Phase::kClosed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Draw(*context, context->path.path, fill, stroke);
  // The path is used up even if nothing was drawn, so a second StrokePath or FillPath needs a new
  // bracket.
  context->path = {};
  return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  // The old position is handed out before the next line overwrites it.
  if (lppt != nullptr) *lppt = context->state.position;
  context->state.position = {x, y};
  if (Recording(*context)) context->path.path.MoveTo({static_cast<double>(x), static_cast<double>(y)});
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  // Read before the position moves to the line's end, as it is the start of a line drawn at once.
  const POINT from = context->state.position;
  context->state.position = {x, y};
  if (Recording(*context)) {
    context->path.path.LineTo({static_cast<double>(x), static_cast<double>(y)});
    return TRUE;
  }
  Path line;
  line.MoveTo({static_cast<double>(from.x), static_cast<double>(from.y)});
  line.LineTo({static_cast<double>(x), static_cast<double>(y)});
  Draw(*context, line, false, true);
  return TRUE;
}

// The outline runs through the pixels of the rectangle's edges, right and bottom excluded; the
// brush fills inside it.
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  const RECT r = NormalizedRect({left, top, right, bottom});
  Path box;
  // Left 10 and right 20 give an outline from 10 to 19, which leaves column 20 untouched.
  box.AddRectangle(r.left, r.top, r.right - 1, r.bottom - 1);
  if (Recording(*context)) {
    // The default transform is the identity, so the box is added unchanged as a closed subpath of
    // its own.
    context->path.path.Append(box, {});
    return TRUE;
  }
  Draw(*context, box, true, true);
  return TRUE;
}

BOOL WINAPI BeginPath(HDC hdc) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  // Starting again discards an earlier path, whether open or closed.
  context->path = {PathBracket::Phase::kOpen, {}};
  return TRUE;
}

BOOL WINAPI EndPath(HDC hdc) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  if (!Recording(*context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the phase changes; the recorded elements stay for UsePath.
  context->path.phase = PathBracket::Phase::kClosed;
  return TRUE;
}

BOOL WINAPI AbortPath(HDC hdc) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  // Succeeds in any phase, even with no path begun.
  context->path = {};
  return TRUE;
}

BOOL WINAPI StrokePath(HDC hdc) { return UsePath(hdc, false, true); }
BOOL WINAPI FillPath(HDC hdc) { return UsePath(hdc, true, false); }
BOOL WINAPI StrokeAndFillPath(HDC hdc) { return UsePath(hdc, true, true); }

}  // extern "C"
