// The callback of the core driver's own document option items: when one of its pages comes to the
// front it hands the plug-in the items (and the first time, the settings become the "Factory
// Defaults" profile); when its pages are applied it decides whether the job's watermarks go
// through the printing program's escapes (booklets, and pages printed back to front).
#pragma once

#include <printoem.h>

namespace panelkit {

LONG APIENTRY CommonUiCallback(PCPSUICBPARAM callback, POEMCUIPPARAM param);

// Whether selection is the booklet choice of the pages-per-sheet item: the choice the core driver
// names "Booklet", or the seventh when none is named so.
bool NupIsBooklet(HANDLE printer, const OPTITEM* item, LONG selection);

}  // namespace panelkit
