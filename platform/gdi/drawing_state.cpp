/*
 * Starts a drawing state with the stock font, pen and brush selected.
 */
#include "gdi/drawing_state.h"

namespace qvx::gdi {

DrawingState::DrawingState()
    : font(StockObject(SYSTEM_FONT)), pen(StockObject(BLACK_PEN)), brush(StockObject(WHITE_BRUSH)) {}

}  // namespace qvx::gdi
