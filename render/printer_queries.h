// What the render plug-in asks the core driver about the printer and the job: pages per sheet,
// printer-description features, manual duplex, and the page and sheet counts derived from them.
// Every value is asked afresh at each use.
#pragma once

#include <prcomoem.h>

namespace jobscribe {

// How the option "Booklet" of "%PagePerSheet" is recognised.
enum class BookletMatch { IgnoreCase, ExactCase };

// The current option of "%PagePerSheet": the booklet option counts as 1, anything else is read as
// its leading decimal digits (none gives 0). 1 when the option cannot be obtained.
DWORD QueryPagesPerSheet(PDEVOBJ pdevobj, IPrintCorePS2* core, BookletMatch booklet = BookletMatch::IgnoreCase);

// True when the core driver reports that the feature's option list does not fit an empty buffer,
// i.e. the printer description defines the feature.
bool QueryFeaturePresent(PDEVOBJ pdevobj, IPrintCorePS2* core, const char* keyword);

// The printer does manual duplex ("HasManualDuplex") and the job asks for duplex printing.
bool ManualDuplexActive(PDEVOBJ pdevobj, IPrintCorePS2* core);

// The sheet count for a page count and pages per sheet: 1 below one page per sheet, else the
// page count divided by the pages per sheet, rounded up.
DWORD SheetCount(DWORD pages, DWORD pagesPerSheet);

}  // namespace jobscribe
