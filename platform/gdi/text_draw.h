// Drawing one line of text on a device context, shared by TextOutW, ExtTextOutW and DrawTextW.
#pragma once

#include <windef.h>

#include <string_view>

#include "gdi/dc_drawing.h"

namespace qvx::gdi {

// Draws text with its reference point at (x, y) (or the current position with TA_UPDATECP) by the
// context's text alignment; options and rect as for ExtTextOutW. False when no font can be had.
bool DrawTextLine(DrawingContext& context, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
                  const INT* dx);

}  // namespace qvx::gdi
