// Panelkit's document events: watermarks at page start, page end or per reduced page, the fax
// cover page at the end of the document, and the application escapes it acts on.
#pragma once

#include <winddiui.h>
#include <winerror.h>

#include "plugin_devmode.h"

namespace panelkit {

// The watermark that page pageNumber gets under the record's watermarkOrder.
const WatermarkSpec& ChooseWatermark(const PluginDevmode& record, int pageNumber);

// IPrintOemUI2::DocumentEvent: E_FAIL for a null piResult, else S_OK with the event's result in
// *piResult.
HRESULT HandleDocumentEvent(HANDLE printer, HDC hdc, INT event, PVOID pvIn, PVOID pvOut, PINT piResult);

}  // namespace panelkit
