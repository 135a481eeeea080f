/*
 * Answers what the selected pen and brush paint with and which clip applies, from a drawing state,
 * and finds the context behind a handle.
 */
#include "gdi/drawing_paint.h"

#include <winbase.h>
#include <winerror.h>

#include "gdi/dc_handles.h"

namespace qvx::gdi {

std::optional<StrokeStyle> PenStroke(const DrawingState& state) {
  const GdiObject& pen = *state.pen;
  if (pen.pen.lopnStyle == PS_NULL) return std::nullopt;
  return StrokeStyle{pen.dcColor ? state.dcPenColor : pen.pen.lopnColor, static_cast<double>(pen.pen.lopnWidth.x)};
}

std::optional<COLORREF> BrushColor(const DrawingState& state, const GdiObject& brush) {
  if (brush.brush.lbStyle == BS_NULL) return std::nullopt;
  // The colour of a dcColor brush is the state's, read afresh on each call.
  return brush.dcColor ? state.dcBrushColor : brush.brush.lbColor;
}

std::optional<COLORREF> BrushColor(const DrawingState& state) { return BrushColor(state, *state.brush); }

// The result points into state or storage, so both must outlive its use. With a clip of
// (0,0)-(100,100) and extra (50,50)-(200,200), storage receives (50,50)-(100,100).
const Region* OperationClip(const DrawingState& state, const RECT* extra, std::optional<Region>& storage) {
  if (extra == nullptr) return state.clip ? &*state.clip : nullptr;
  storage = state.clip ? Region::Combine(*state.clip, Region(*extra), RGN_AND) : Region(*extra);
  return &*storage;
}

DrawingContext* ContextOrError(HDC hdc) {
  DrawingContext* context = FindContext(hdc);
  if (context == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return context;
}

}  // namespace qvx::gdi
