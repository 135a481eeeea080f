// The PostScript qvx print puts around a document's own: its prolog and setup run once in a
// dictionary of the document's, and each page runs with what they left open, inside a saved state,
// fitted onto the page the driver gives it. The document's own structure comments stay inside
// document brackets, so that they are not read as the job's.
#pragma once

#include <string>

#include "dsc_scanner.h"

namespace qvx {

// Before the document's prolog and setup. medium is the page size the document asks for (its
// media comment, else the paper); a setpagedevice with a page size changes it.
std::string DocumentHeader(int document, PaperSize medium);
// After its setup: keeps the dictionaries the setup left open for the pages and closes them.
std::string DocumentFooter(int document);

struct PagePlacement {
  double toPoints[6];  // the page's matrix: device space to PostScript's default user space
  PaperSize paper;     // the page's area, points
  bool turn;           // a page of the other orientation than the paper is turned a quarter
};
// Before a page's bytes; medium is the page's own size when its comments name one.
std::string PageHeader(int document, const PagePlacement& placement, const std::optional<PaperSize>& medium);
std::string PageFooter();

}  // namespace qvx
