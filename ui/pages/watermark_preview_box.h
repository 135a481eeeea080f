// The preview frame of the watermark dialogs: a static control whose painting the dialog takes
// over, drawing the watermark that the dialog's controls describe at the moment of painting.
#pragma once

#include <windef.h>

#include "plugin_devmode.h"

namespace panelkit {

// Fills the record to preview from the dialog's controls; false when there is nothing to draw.
using PreviewSource = bool (*)(HWND dialog, WatermarkSpec* record);

// Takes over the painting of the dialog's control; given back when the control goes.
bool AttachWatermarkPreview(HWND dialog, int control, HANDLE printer, PreviewSource source);
// The preview's area invalidated and erased, so that it paints the watermark as it now stands.
void RedrawWatermarkPreview(HWND dialog, int control);

}  // namespace panelkit
