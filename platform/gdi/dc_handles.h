// Device-context handles: HDC values and the contexts behind them, for every thread.
#pragma once

#include <windef.h>

#include <memory>

#include "gdi/dc_drawing.h"
#include "gdi/printer_dc.h"

namespace qvx::gdi {

// A fresh handle value, not yet bound.
HDC ReserveDc();
void BindDc(HDC hdc, std::unique_ptr<DrawingContext> dc);
// The printer context, or null for a handle that names none (or no longer). The pointer stays valid
// until the handle is released on the same thread.
PrinterDc* FindPrinterDc(HDC hdc);
// Any kind of context.
DrawingContext* FindContext(HDC hdc);
std::shared_ptr<DrawingContext> ReleaseDc(HDC hdc);

}  // namespace qvx::gdi
