// The fax cover page that ends a fax job whose record asks for one.
#pragma once

#include <wingdi.h>

#include "plugin_devmode.h"

namespace panelkit {

// Draws the cover page as one more page of the document on the printer's device context,
// announcing sheetCount pages. True when the page was produced.
bool PrintFaxCoverPage(HDC hdc, HANDLE printer, const PluginDevmode* record, const DEVMODEW* publicDevmode,
                       int sheetCount);

}  // namespace panelkit
