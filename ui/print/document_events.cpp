/*
 * Reacts to the print job's document events by drawing watermarks and the fax cover page.
 * HandleDocumentEvent picks a handler, which asks the rendering plug-in through private escapes
 * for the page state and for fresh copies of the job's records, then draws. Nothing is kept here
 * between events; page and sheet counts are asked for each time. For a job with watermarks on, the
 * record's flags select one of three places: page start, page end, or the escape sent for a
 * reduced page.
 */
#include "document_events.h"

#include <cstring>
#include <memory>
#include <new>

#include "fax_cover_page.h"
#include "manual_duplex.h"
#include "page_cell_info.h"
#include "private_escape.h"
#include "watermark_drawing.h"

namespace panelkit {

namespace {

// Fill offers these two sizes as the room in the records, so neither may be larger than the
// structure that Allocate creates for it.
constexpr int kPublicDevmodeSize = sizeof(DEVMODEW);
constexpr int kPrivateDevmodeSize = DEVMODE_SIZE;
// The events asked for in the filter. An event handled in HandleDocumentEvent must also be listed
// here, or it is not delivered once the filter is in force.
constexpr DWORD kFilteredEvents[] = {DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDDOC, DOCUMENTEVENT_ENDPAGE,
                                     DOCUMENTEVENT_ESCAPE};

// Sends a code with no data in or out; the answer is the bare return value, used here as a flag, a
// count or a size.
int Escape(HDC hdc, int code) { return ExtEscape(hdc, code, 0, nullptr, 0, nullptr); }

// This event's copies of the job's records, fetched from the rendering plug-in.
struct JobRecords {
  std::unique_ptr<PluginDevmode> record;
  std::unique_ptr<DEVMODEW> publicDevmode;
};

// Asked without an output buffer, the two record escapes answer with the size they need. A record
// larger than the local structure is refused before anything is allocated; a smaller one passes,
// and its missing end stays zero.
bool SizesFit(HDC hdc, bool withPublic) {
  if (Escape(hdc, ESCAPE_GET_PRIVATE_DEVMODE) > kPrivateDevmodeSize) return false;
  return !withPublic || Escape(hdc, ESCAPE_GET_PUBLIC_DEVMODE) <= kPublicDevmodeSize;
}

// Zero-filled, so a record that the escape does not fill reads as watermarks off.
bool Allocate(JobRecords* records, bool withPublic) {
  records->record.reset(new (std::nothrow) PluginDevmode{});
  if (records->record == nullptr) return false;
  if (!withPublic) return true;
  records->publicDevmode.reset(new (std::nothrow) DEVMODEW{});
  return records->publicDevmode != nullptr;
}

// Expects SizesFit and Allocate to have succeeded. The escape results are not looked at, which is
// why the records start out zeroed.
void Fill(HDC hdc, JobRecords* records) {
  ExtEscape(hdc, ESCAPE_GET_PRIVATE_DEVMODE, 0, nullptr, kPrivateDevmodeSize,
            reinterpret_cast<LPSTR>(records->record.get()));
  if (records->publicDevmode != nullptr) {
    ExtEscape(hdc, ESCAPE_GET_PUBLIC_DEVMODE, 0, nullptr, kPublicDevmodeSize,
              reinterpret_cast<LPSTR>(records->publicDevmode.get()));
  }
}

// With withPublic false the public record stays null, for a caller that has a DEVMODEW from
// elsewhere.
bool FetchJobRecords(HDC hdc, JobRecords* records, bool withPublic = true) {
  if (!SizesFit(hdc, withPublic) || !Allocate(records, withPublic)) return false;
  Fill(hdc, records);
  return true;
}

// Draws for a whole page: no cell and a scale of 1. It needs records fetched with the public part.
void DrawPageWatermark(HANDLE printer, HDC hdc, const JobRecords& records, int pageNumber) {
  DrawWatermark(hdc, printer, records.record.get(), records.publicDevmode.get(),
                &ChooseWatermark(*records.record, pageNumber), pageNumber, false, nullptr, 1.0f);
}

int QueryFilter(PVOID pvOut) {
  if (pvOut == nullptr) return DOCUMENTEVENT_FAILURE;
  auto* filter = static_cast<DOCEVENT_FILTER*>(pvOut);
  constexpr UINT count = sizeof(kFilteredEvents) / sizeof(kFilteredEvents[0]);
  // Four events are listed. With room for 4 or more they are copied and the returned count is 4;
  // with room for 3 nothing is copied and 4 is reported as needed. Both cases count as success.
  if (filter->cElementsAllocated >= count) {
    std::memcpy(filter->aDocEventCall, kFilteredEvents, sizeof(kFilteredEvents));
    filter->cElementsReturned = count;
  } else {
    filter->cElementsNeeded = count;
  }
  return DOCUMENTEVENT_SUCCESS;
}

// The watermark under the page content, drawn before the application draws the page.
int StartPageEvent(HANDLE printer, HDC hdc) {
  // A page of the blank phase is neither counted nor marked; EndPageEvent closes the phase.
  if (Escape(hdc, ESCAPE_IN_BLANK_PHASE) != 0) return DOCUMENTEVENT_SUCCESS;
  // Sent before the records are fetched, so a page whose records cannot be read is still counted
  // and the numbering of later pages does not shift.
  Escape(hdc, ESCAPE_COUNT_PAGE);
  JobRecords records;
  if (!FetchJobRecords(hdc, &records)) return DOCUMENTEVENT_SUCCESS;
  const int pageNumber = Escape(hdc, ESCAPE_PAGE_COUNT);
  const PluginDevmode& record = *records.record;
  // The counterpart in EndPageEvent tests watermarkOverPage the other way round, so a page gets
  // its mark under or over the content, not both. With watermarkByEscape set, both leave it to
  // CellWatermarkEvent.
  if (record.watermarksOn && !record.watermarkOverPage && !record.watermarkByEscape) {
    DrawPageWatermark(printer, hdc, records, pageNumber);
  }
  return DOCUMENTEVENT_SUCCESS;
}

// The watermark over the page content, drawn after the application has drawn the page.
int EndPageEvent(HANDLE printer, HDC hdc) {
  // Ends the phase here and not at page start, so both events of the blank page see it and draw
  // nothing.
  if (Escape(hdc, ESCAPE_IN_BLANK_PHASE) != 0) {
    Escape(hdc, ESCAPE_END_BLANK_PHASE);
    return DOCUMENTEVENT_SUCCESS;
  }
  JobRecords records;
  if (!FetchJobRecords(hdc, &records)) return DOCUMENTEVENT_SUCCESS;
  const PluginDevmode& record = *records.record;
  if (record.watermarksOn && record.watermarkOverPage && !record.watermarkByEscape) {
    DrawPageWatermark(printer, hdc, records, Escape(hdc, ESCAPE_PAGE_COUNT));
  }
  return DOCUMENTEVENT_SUCCESS;
}

int EndDocEvent(HANDLE printer, HDC hdc) {
  if (!SizesFit(hdc, true)) return DOCUMENTEVENT_FAILURE;
  int result = DOCUMENTEVENT_FAILURE;
  JobRecords records;
  if (Allocate(&records, true)) {
    // Taken before the cover page is started, so the number printed on the cover is that of the
    // document's own sheets.
    const int sheetCount = Escape(hdc, ESCAPE_SHEET_COUNT);
    Fill(hdc, &records);
    const PluginDevmode& record = *records.record;
    // The result of the cover page is not used: a cover that fails to print does not make the
    // event fail.
    if (record.outputOption == OutputOption::Fax && record.faxCover.sendCoverPage) {
      PrintFaxCoverPage(hdc, printer, &record, records.publicDevmode.get(), sheetCount);
    }
    result = DOCUMENTEVENT_SUCCESS;
  }
  // Frees the records before the final escape, which sets the page count back for a following
  // document.
  records = {};
  Escape(hdc, ESCAPE_RESTART_PAGE_COUNT);
  return result;
}

// One reduced page of a sheet, announced by the printing program.
int CellWatermarkEvent(HANDLE printer, HDC hdc, const DOCEVENT_ESCAPE& escape) {
  if (Escape(hdc, ESCAPE_IN_BLANK_PHASE) != 0) return DOCUMENTEVENT_SUCCESS;
  // The escape's input is checked and unpacked first; without a usable cell the event fails and
  // nothing is drawn.
  const std::optional<PageCell> cell = ReadPageCell(escape.pvInData, escape.cjInput);
  if (!cell) return DOCUMENTEVENT_FAILURE;
  JobRecords records;
  // The public record is left out because the cell brings its own devmode, which describes the
  // reduced page.
  if (!FetchJobRecords(hdc, &records, false)) return DOCUMENTEVENT_FAILURE;
  const PluginDevmode& record = *records.record;
  if (record.watermarksOn && record.watermarkByEscape)
    DrawWatermark(hdc, printer, &record, &cell->devmode, &ChooseWatermark(record, cell->pageNumber), cell->pageNumber,
                  true, &cell->cell, cell->scale);
  return DOCUMENTEVENT_SUCCESS;
}

// Sorts the application's escapes. Codes that are not the module's own report success, so they go
// on undisturbed.
int EscapeEvent(HANDLE printer, HDC hdc, PVOID pvIn) {
  if (pvIn == nullptr) return DOCUMENTEVENT_FAILURE;
  const auto& escape = *static_cast<const DOCEVENT_ESCAPE*>(pvIn);
  switch (escape.iEscape) {
    case ESCAPE_SHOW_MANUAL_DUPLEX_PROMPT:
      // The prompt runs on its own; the escape reports failure all the same.
      LaunchManualDuplexPrompt();
      return DOCUMENTEVENT_FAILURE;
    case ESCAPE_WATERMARK_PLACEMENT:
      return CellWatermarkEvent(printer, hdc, escape);
    default:
      return DOCUMENTEVENT_SUCCESS;
  }
}

}  // namespace

// Order 1 uses the first watermark throughout, and any order other than 1 to 3 uses the other one.
// Order 2 alternates: page 3 gets the first, page 4 the other. Order 3 gives the first to page 1
// alone. The result refers into the record, so it must not outlive it.
const WatermarkSpec& ChooseWatermark(const PluginDevmode& record, int pageNumber) {
  switch (record.watermarkOrder) {
    case 1:
      return record.watermarkFirst;
    case 2:
      return pageNumber % 2 != 0 ? record.watermarkFirst : record.watermarkOther;
    case 3:
      return pageNumber == 1 ? record.watermarkFirst : record.watermarkOther;
    default:
      return record.watermarkOther;
  }
}

HRESULT HandleDocumentEvent(HANDLE printer, HDC hdc, INT event, PVOID pvIn, PVOID pvOut, PINT piResult) {
  if (piResult == nullptr) return E_FAIL;
  switch (event) {
    case DOCUMENTEVENT_QUERYFILTER:
      *piResult = QueryFilter(pvOut);
      break;
    case DOCUMENTEVENT_STARTPAGE:
      *piResult = StartPageEvent(printer, hdc);
      break;
    case DOCUMENTEVENT_ENDPAGE:
      *piResult = EndPageEvent(printer, hdc);
      break;
    case DOCUMENTEVENT_ENDDOC:
      *piResult = EndDocEvent(printer, hdc);
      break;
    case DOCUMENTEVENT_ESCAPE:
      *piResult = EscapeEvent(printer, hdc, pvIn);
      break;
    // Events without a handler count as handled, so the job carries on.
    default:
      *piResult = DOCUMENTEVENT_SUCCESS;
      break;
  }
  return S_OK;
}

}  // namespace panelkit
