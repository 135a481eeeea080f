// What the selected pen and brush paint with, and the clip an operation runs under.
#pragma once

#include <optional>

#include "gdi/dc_drawing.h"

namespace qvx::gdi {

// Nothing for a null pen.
std::optional<StrokeStyle> PenStroke(const DrawingState& state);
// Nothing for a null brush.
std::optional<COLORREF> BrushColor(const DrawingState& state);
std::optional<COLORREF> BrushColor(const DrawingState& state, const GdiObject& brush);

// The context's clip region, limited further to extra when given; null when nothing limits the
// operation. storage holds a combined region.
const Region* OperationClip(const DrawingState& state, const RECT* extra, std::optional<Region>& storage);

// The context for hdc, or null with the thread's last error set.
DrawingContext* ContextOrError(HDC hdc);

}  // namespace qvx::gdi
