// The core driver's PostScript procedures: the page-end procedure every job uses and the N-up
// procedures that place several pages on one sheet.
#pragma once

#include <string>
#include <string_view>

#include "psdriver/nup_layout.h"

namespace qvx::psdriver {

// Defines LH, the page-end procedure the driver calls where a page is shown.
std::string_view CorePrologText();

// The N-up procedure set, after the core prolog. Its names are the printer-side interface that
// render plug-ins reuse and redefine page by page:
//   angle borderwidth pagewidth pageheight columns rows definenup   starts a sheet (LH lays out)
//   column row startnup                                             places the following page
//   finalpage                                                       shows a partly filled sheet
// LH in N-up mode (nupshowpage) ends the page's cell, shows the sheet when it is full and sets up
// the next cell, so pages other than a sheet's first need no setup of their own.
std::string_view NupPrologText();

// The sheet-start call of a page's setup: definenup and the first cell.
std::string SheetStartText(const NupLayout& layout, double pageWidth, double pageHeight);

}  // namespace qvx::psdriver
