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
// the next cell; each page's setup places its page in its cell once more (CellText), so a page
// that a plug-in's procedures moved is put back where it belongs.
std::string_view NupPrologText();

// The sheet-start call: definenup and the first cell. The job's setup starts the first sheet with it.
std::string SheetStartText(const NupLayout& layout, double pageWidth, double pageHeight);

// A page's placement in its page setup, for the page in cell (0 for a sheet's first page, which
// starts the sheet with SheetStartText; render plug-ins may take its arguments over).
std::string CellText(const NupLayout& layout, double pageWidth, double pageHeight, int cell);

// The end of the job: the last, partly filled sheet is shown.
std::string_view NupTrailerText();

}  // namespace qvx::psdriver
