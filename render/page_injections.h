// The per-page injections: page comments, 180-degree rotation, the fax cover page's N-up
// neutralising and, with manual duplex and several pages per sheet, the rearrangement of the core
// driver's N-up procedures.
#pragma once

#include <prcomoem.h>

#include "render_pdev.h"

namespace jobscribe {

// PSINJECT_PAGENUMBER: the page comment; with one page per sheet, the pending duplex mode.
void InjectPageNumber(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device);
// PSINJECT_BEGINPAGESETUP: counts the page, then cover-page neutralising or the N-up replay.
void InjectBeginPageSetup(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device);
// PSINJECT_ENDPAGESETUP: rotation, N-up argument capture and erase arming.
void InjectEndPageSetup(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device);
// PSINJECT_PAGETRAILER: with several pages per sheet, the pending duplex mode and pending erase.
void InjectPageTrailer(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device);
// PSINJECT_SHOWPAGE: the N-up procedure redefinition; clears the auxiliary value.
void InjectShowPage(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device);

}  // namespace jobscribe
