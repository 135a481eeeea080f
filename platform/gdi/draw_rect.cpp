// The window system's rectangle helpers and FillRect.
#include <winbase.h>
#include <winerror.h>
#include <winuser.h>

#include <algorithm>

#include "gdi/drawing_paint.h"

using namespace qvx::gdi;

extern "C" {

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (lprc == nullptr) return FALSE;
  *lprc = {xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

// A null pointer counts as an empty rectangle.
BOOL WINAPI IsRectEmpty(const RECT* lprc) { return lprc == nullptr || RectEmpty(*lprc) ? TRUE : FALSE; }

// The new rectangle is built in full from the old edges before it is assigned.
BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
  if (lprc == nullptr) return FALSE;
  *lprc = {lprc->left + dx, lprc->top + dy, lprc->right + dx, lprc->bottom + dy};
  return TRUE;
}

// Negative amounts shrink the rectangle and nothing stops the edges from crossing: left 10 and
// right 20 with dx -6 become 16 and 14.
BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
  if (lprc == nullptr) return FALSE;
  *lprc = {lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy};
  return TRUE;
}

// The result is computed before the destination is written, so the destination may be one of the
// sources. Rectangles that only touch do not intersect: 0 to 10 and 10 to 20 leave left and right
// both 10, so the destination is zeroed and the answer is FALSE.
BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (lprcDst == nullptr || lprcSrc1 == nullptr || lprcSrc2 == nullptr) return FALSE;
  const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
               std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
  if (RectEmpty(r)) {
    *lprcDst = {0, 0, 0, 0};
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

// Right and bottom edges are outside: {0, 0, 10, 10} contains (9, 9) but not (10, 9).
BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
  return lprc != nullptr && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

// Fills the rectangle, right and bottom edges excluded, with the brush; the selected pen plays no
// part.
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  DrawingContext* context = ContextOrError(hDC);
  ObjectRef brush = FindObject(hbr, OBJ_BRUSH);
  if (context == nullptr || lprc == nullptr || brush == nullptr) {
    if (context != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::optional<COLORREF> color = BrushColor(context->state, *brush);
  DrawingSurface* surface = context->Surface();
  // Having nothing to paint is a success: a brush without a colour, a context without a surface
  // and an empty rectangle all return 1.
  if (!color || surface == nullptr || RectEmpty(*lprc)) return 1;
  Path box;
  box.AddRectangle(lprc->left, lprc->top, lprc->right, lprc->bottom);
  // Declared outside the call so that a region placed in it lives until Fill has returned.
  std::optional<Region> storage;
  surface->Fill(box, *color, FillRule::kNonZero, OperationClip(context->state, nullptr, storage));
  return 1;
}

}  // extern "C"
