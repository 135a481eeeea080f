/*
 * Writes the PostScript that belongs to single pages and keeps the page state that decides it.
 * InjectPageNumber runs before InjectBeginPageSetup counts the page; the later steps see the new
 * count and take the page's place on its sheet from the count modulo the pages per sheet. Flags in
 * RenderPdev carry work from one injection point to a later one: escapes set duplexModeRequest and
 * duplexBlankPhase, while the erase of a page is armed, made pending and written at separate
 * moments.
 */
#include "page_injections.h"

#include "plugin_devmode.h"
#include "postscript_texts.h"
#include "printer_queries.h"
#include "spool_text.h"

namespace jobscribe {

namespace {

void WriteText(PDEVOBJ pdevobj, IPrintCorePS2* core, const char* text) {
  SpoolLine().Append("%s", text).WriteTo(core, pdevobj);
}

const PluginDevmode& DevmodeOf(PDEVOBJ pdevobj) { return *static_cast<const PluginDevmode*>(pdevobj->pOEMDM); }

// A pending request of escape 0x10018 or 0x10019, unless both are pending.
void EmitPendingDuplexMode(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderPdev& pdev) {
  // Clearing the bit after writing makes a request go out once. With both bits set the value is 3,
  // nothing is written and both stay set.
  switch (pdev.duplexModeRequest) {
    case 1:
      WriteText(pdevobj, core, postscript::MANUAL_DUPLEX_MODE_1);
      pdev.duplexModeRequest &= static_cast<WORD>(~1u);
      break;
    case 2:
      WriteText(pdevobj, core, postscript::MANUAL_DUPLEX_MODE_2);
      pdev.duplexModeRequest &= static_cast<WORD>(~2u);
      break;
    default:
      break;
  }
}

// The page layout the N-up steps work from, asked afresh at each injection point.
struct NupState {
  bool active;           // manual duplex active, at least one page and sheet, N >= 2
  DWORD pagesPerSheet;   // N
  DWORD page;            // P
};

NupState CurrentNup(PDEVOBJ pdevobj, IPrintCorePS2* core, const RenderPdev& pdev) {
  const DWORD pagesPerSheet = QueryPagesPerSheet(pdevobj, core);
  const DWORD page = pdev.pageCount;
  const bool active = ManualDuplexActive(pdevobj, core) && page >= 1 && SheetCount(page, pagesPerSheet) >= 1 &&
                      pagesPerSheet >= 2;
  return {active, pagesPerSheet, page};
}

// The second page of a sheet, or the last page of a two-up sheet.
bool IsSecondOrLastOfTwo(DWORD position, DWORD pagesPerSheet) {
  // With four pages per sheet this holds for pages 2, 6 and 10; with two, for even pages, as 4 % 2
  // is 0.
  return position == 2 || (position == 0 && pagesPerSheet == 2);
}

}  // namespace

void InjectPageNumber(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device) {
  // The page is not counted yet here, so page k's comment carries k twice.
  const DWORD number = device.pdev.pageCount + 1;
  SpoolLine().Append(postscript::PAGE_COMMENT_FORMAT, number, number).WriteTo(core, pdevobj);
  if (QueryPagesPerSheet(pdevobj, core) == 1) EmitPendingDuplexMode(pdevobj, core, device.pdev);
}

void InjectBeginPageSetup(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device) {
  RenderPdev& pdev = device.pdev;
  ++pdev.pageCount;
  const PluginDevmode& devmode = DevmodeOf(pdevobj);
  if (devmode.outputOption == OutputOption::Fax && devmode.faxCover.sendCoverPage != 0 && pdev.coverPageMode != 0) {
    WriteText(pdevobj, core, postscript::NUP_NEUTRALISE_FOR_COVER);
    return;
  }
  const NupState nup = CurrentNup(pdevobj, core, pdev);
  if (!nup.active) return;
  // With four pages per sheet, page 1 gets the empty procedures, page 2 the plain replay, pages 3
  // and 4 nothing, page 5 the empty procedures again and page 6 the replay after a sheet. Page 2
  // is tested by number first because its position would match the last case too.
  const DWORD position = nup.page % nup.pagesPerSheet;
  if (position == 1)
    WriteText(pdevobj, core, postscript::NUP_EMPTY_PROCEDURES);
  else if (nup.page == 2)
    WriteText(pdevobj, core, postscript::NUP_REPLAY);
  else if (IsSecondOrLastOfTwo(position, nup.pagesPerSheet))
    WriteText(pdevobj, core, postscript::NUP_REPLAY_AFTER_SHEET);
}

void InjectEndPageSetup(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device) {
  RenderPdev& pdev = device.pdev;
  if (DevmodeOf(pdevobj).rotate180 != 0) WriteText(pdevobj, core, postscript::ROTATE_180);
  const NupState nup = CurrentNup(pdevobj, core, pdev);
  if (!nup.active) return;
  const DWORD position = nup.page % nup.pagesPerSheet;
  if (position == 1) WriteText(pdevobj, core, postscript::NUP_ARGUMENT_CAPTURE);
  if (pdev.duplexBlankPhase == 0) return;
  if (IsSecondOrLastOfTwo(position, nup.pagesPerSheet)) pdev.eraseArmed = 1;
  // With two pages per sheet in the blank phase, page 2 arms the erase, page 3 opens the next
  // sheet and turns it into a pending one, and the trailer of page 3 writes it.
  if (position == 1 && nup.page != 1 && pdev.eraseArmed != 0) {
    pdev.erasePending = 1;
    pdev.eraseArmed = 0;
  }
}

void InjectPageTrailer(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device) {
  RenderPdev& pdev = device.pdev;
  const DWORD pagesPerSheet = QueryPagesPerSheet(pdevobj, core);
  if (!ManualDuplexActive(pdevobj, core) || pagesPerSheet < 2) return;
  // InjectPageNumber handles one page per sheet, so a request is written at one of the two points,
  // not both.
  EmitPendingDuplexMode(pdevobj, core, pdev);
  if (pdev.pageCount >= 1 && SheetCount(pdev.pageCount, pagesPerSheet) >= 1 && pdev.erasePending != 0) {
    WriteText(pdevobj, core, postscript::ERASE_PAGE);
    pdev.erasePending = 0;
  }
}

void InjectShowPage(PDEVOBJ pdevobj, IPrintCorePS2* core, RenderDevice& device) {
  RenderPdev& pdev = device.pdev;
  const NupState nup = CurrentNup(pdevobj, core, pdev);
  if (nup.active && nup.page % nup.pagesPerSheet == 1) {
    SpoolLine()
        .Append("%s%s%s", postscript::NUP_REDEFINE_PREFIX, postscript::NUP_START_PAGE_PROCEDURE,
                postscript::NUP_REDEFINE_SUFFIX)
        .WriteTo(core, pdevobj);
  }
  // Cleared at each show-page point, whether or not the N-up text was written.
  pdev.auxValue = 0;
}

}  // namespace jobscribe
