// Drawing a watermark definition: on the printer's device context while a job prints (a whole
// page, or one reduced page of a sheet), and reduced into the editor's preview box.
#pragma once

#include <wingdi.h>

#include "plugin_devmode.h"

namespace panelkit {

// Draws the watermark on a page of the job. In cell mode cellRect (device units) is the reduced
// page and cellScale its scale; a whole page passes false, null and 1.0. 1 when drawn or when the
// text is empty; 0 when an input is missing, the dynamic text does not expand or the font cannot
// be made.
int DrawWatermark(HDC hdc, HANDLE printer, const PluginDevmode* record, const DEVMODEW* publicDevmode,
                  const WatermarkSpec* watermark, int pageNumber, bool cellMode, const RECT* cellRect,
                  float cellScale);

// Paints the preview box (window, on its paint context hdc): a framed white page with the
// watermark reduced on it. 1 when painted; 0, painting nothing, when an input is missing or the
// dynamic text does not expand.
int DrawWatermarkPreview(HDC hdc, HWND window, const WatermarkSpec* watermark, HANDLE printer);

}  // namespace panelkit
