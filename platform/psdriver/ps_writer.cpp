/*
 * Streams a job as a PostScript document with DSC comments, stopping at injection points where the
 * plug-in and the application can add text. In an ordinary job the first BeginPage writes header,
 * prolog and setup, pages go out between OpenPage and ClosePage, and EndDocument adds the trailer
 * and flushes. In a booklet, collecting_ sends page bodies to booklet_ instead, and EndDocument
 * replays them in booklet order through the same OpenPage and ClosePage. Write picks the
 * destination from collecting_ and inPage_, so the order in which these change matters.
 */
#include "psdriver/ps_writer.h"

#include <printoem.h>

#include <cmath>
#include <cstdio>

#include "base/state_root.h"
#include "psdriver/booklet_order.h"
#include "psdriver/nup_prolog.h"

namespace qvx::psdriver {
namespace {

bool IsPagePoint(DWORD point) { return point >= PSINJECT_PAGENUMBER && point < PSINJECT_VMSAVE; }

// A DSC comment's value stays on its line.
std::string CommentText(std::string_view text) {
  std::string line(text);
  // The cast matters where char is signed: bytes from 128 up, letters in an ANSI code page, would
  // otherwise be negative and turn into spaces.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return line;
}

// The result is cut at 255 characters, so this suits short lines of numbers, not titles or feature
// code. A literal %% in the output takes %%%% in the format.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

PsWriter::PsWriter(PsJobSetup setup, Inject inject, PsOutput& output)
    : setup_(std::move(setup)), inject_(std::move(inject)), output_(output) {
  // A booklet is laid out as 2-up whatever pagesPerSheet says. The setup parameter has been moved
  // from by now, so setup_ is read.
  const int n = setup_.booklet ? 2 : setup_.pagesPerSheet;
  layout_ = ChooseNupLayout(n, PageWidth(), PageHeight(), setup_.sheetWidth, setup_.sheetHeight);
  if (setup_.booklet) {
    booklet_ = std::make_unique<BookletPages>(base::StateRoot());
    collecting_ = true;
  }
}

double PsWriter::PageWidth() const { return setup_.landscape ? setup_.sheetHeight : setup_.sheetWidth; }
double PsWriter::PageHeight() const { return setup_.landscape ? setup_.sheetWidth : setup_.sheetHeight; }

void PsWriter::Write(std::string_view bytes) {
  if (collecting_ && inPage_) {
    booklet_->Write(bytes);
  } else {
    output_.Write(bytes);
  }
}

// Goes straight to output_, so in a booklet these bytes come before all the page bodies, which are
// written only at the end.
void PsWriter::WriteBetweenPages(std::string_view bytes) {
  if (!begun_) BeginDocument();
  output_.Write(bytes);
}

bool PsWriter::AddInjection(DWORD point, DWORD pageNumber, std::string data) {
  const bool page = IsPagePoint(point);
  const int number = static_cast<int>(pageNumber);
  // With page 3 current, a request for page 2 is refused, one for page 5 is kept, and one for page
  // 3 is kept only until its point is written. Page number 0 is accepted until the document ends
  // and applies to the pages still to come.
  const bool passed =
      ended_ || (page ? pageNumber != 0 && (number < current_ || (number == current_ && pagePointsWritten_.contains(point)))
                      : documentPointsWritten_.contains(point));
  if (passed) return false;
  // The line is completed so that a DSC comment written next starts on a line of its own.
  if (!data.empty() && data.back() != '\n') data += '\n';
  injections_.push_back({point, pageNumber, std::move(data)});
  return true;
}

void PsWriter::At(DWORD point) {
  inject_(point);
  // Marked as written only after the plug-in's turn, so data that the plug-in adds for this very
  // point during the call is still accepted and goes out in the loop below.
  const bool page = IsPagePoint(point);
  (page ? pagePointsWritten_ : documentPointsWritten_).insert(point);
  for (const Injection& injection : injections_)
    if (injection.point == point &&
        (injection.pageNumber == 0 || (page && injection.pageNumber == static_cast<DWORD>(current_))))
      Write(injection.data);
}

void PsWriter::Replaceable(DWORD point, std::string_view text) {
  if (!inject_(point)) Write(text);
}

void PsWriter::BeginDocument() {
  // Set before the first injection point, so that a WriteBetweenPages call from the plug-in during
  // the header does not start the document again.
  begun_ = true;
  At(PSINJECT_BEGINSTREAM);
  WriteHeader();
  At(PSINJECT_BEGINDEFAULTS);
  At(PSINJECT_ENDDEFAULTS);
  Write("%%BeginProlog\n");
  At(PSINJECT_BEGINPROLOG);
  Write(CorePrologText());
  if (Nup()) Write(NupPrologText());
  At(PSINJECT_ENDPROLOG);
  Write("%%EndProlog\n");
  WriteSetup();
}

void PsWriter::WriteHeader() {
  At(PSINJECT_PSADOBE);
  Write("%!PS-Adobe-3.0\n");
  Write("%%Title: " + CommentText(setup_.title) + "\n");
  Write("%%Creator: qvx PostScript driver\n");
  Write("%%For: " + CommentText(setup_.forUser) + "\n");
  Replaceable(PSINJECT_PAGESATEND, "%%Pages: (atend)\n");
  Replaceable(PSINJECT_PAGEORDER, "%%PageOrder: Ascend\n");
  Replaceable(PSINJECT_ORIENTATION, setup_.landscape ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n");
  // The box is the whole sheet in portrait, also for a landscape job: 612 by 792 points give 0 0
  // 612 792.
  Replaceable(PSINJECT_BOUNDINGBOX, Format("%%%%BoundingBox: 0 0 %ld %ld\n", std::lround(setup_.sheetWidth),
                                           std::lround(setup_.sheetHeight)));
  At(PSINJECT_DOCNEEDEDRES);
  At(PSINJECT_DOCSUPPLIEDRES);
  At(PSINJECT_DOCUMENTPROCESSCOLORS);
  Write("%%LanguageLevel: 2\n");
  At(PSINJECT_COMMENTS);
  Write("%%EndComments\n");
}

void PsWriter::WriteSetup() {
  Write("%%BeginSetup\n");
  At(PSINJECT_BEGINSETUP);
  for (const FeatureCode& feature : setup_.features) {
    // The mark and stopped contain a failing feature: the error ends only that feature's code,
    // cleartomark drops what it left on the stack, and the job goes on.
    Write("[{\n%%BeginFeature: *" + feature.keyword + " " + feature.option + "\n");
    Write(feature.code);
    if (!feature.code.empty() && feature.code.back() != '\n') Write("\n");
    Write("%%EndFeature\n} stopped cleartomark\n");
  }
  if (setup_.copies > 1) {
    const std::string copies = Format("%d", setup_.copies);
    Write("[{\n%%BeginNonPPDFeature: NumCopies " + copies + "\n<< /NumCopies " + copies +
          (setup_.collate ? " /Collate true" : "") + " >> setpagedevice\n%%EndNonPPDFeature\n} stopped cleartomark\n");
  }
  // The first page goes into the first cell even when its own setup's N-up calls are taken over.
  if (Nup()) Write(SheetStartText(layout_, PageWidth(), PageHeight()));
  At(PSINJECT_ENDSETUP);
  Write("%%EndSetup\n");
}

void PsWriter::BeginPage() {
  if (ended_ || inPage_) return;
  if (!collecting_ && !begun_) BeginDocument();
  inPage_ = true;
  ++pages_;
  if (collecting_) {
    booklet_->StartPage();
  } else {
    OpenPage(pages_);
  }
}

void PsWriter::OpenPage(int page) {
  // Set before any point of the page is reached, since At matches page injections against it. For
  // a blank page it is 0, so only injections meant for every page apply.
  current_ = page;
  pagePointsWritten_.clear();
  // The plug-in's page comment carries the number of the page before this one plus one, so the
  // count moves on only after it.
  Replaceable(PSINJECT_PAGENUMBER, Format("%%%%Page: %d %d\n", shown_ + 1, shown_ + 1));
  ++shown_;
  At(PSINJECT_PAGEBBOX);
  At(PSINJECT_ENDPAGECOMMENTS);
  WritePageSetup();
  Replaceable(PSINJECT_VMSAVE, "/qvxpagesave save def\n");
}

void PsWriter::WritePageSetup() {
  Write("%%BeginPageSetup\n");
  At(PSINJECT_BEGINPAGESETUP);
  if (Nup()) {
    // OpenPage has already counted this page, hence the minus one: at 4-up the fifth page gives 4
    // % 4 = 0, the first cell again.
    Write(CellText(layout_, PageWidth(), PageHeight(), (shown_ - 1) % layout_.pagesPerSheet));
  } else if (setup_.landscape) {
    // Moves the origin to the sheet's bottom right corner, with x running up and y to the left; on
    // a sheet 612 points wide this is 90 rotate 0 -612 translate.
    Write(Format("90 rotate 0 %g translate\n", -setup_.sheetWidth));
  }
  At(PSINJECT_ENDPAGESETUP);
  Write("%%EndPageSetup\n");
}

void PsWriter::EndPage() {
  if (!inPage_) return;
  if (!collecting_) ClosePage();
  inPage_ = false;
}

void PsWriter::ClosePage() {
  Replaceable(PSINJECT_VMRESTORE, "qvxpagesave restore\n");
  At(PSINJECT_SHOWPAGE);
  Write("LH\n%%PageTrailer\n");
  At(PSINJECT_PAGETRAILER);
}

void PsWriter::EndDocument() {
  if (ended_) return;
  EndPage();
  const bool booklet = collecting_;
  // Must be off before the booklet is replayed: with inPage_ set, Write would otherwise put the
  // page comments and setup back into booklet_. EndPage above still needs it on, to leave the last
  // collected page unwritten.
  collecting_ = false;
  if (!begun_) BeginDocument();
  if (booklet) WriteBookletPages();
  WriteTrailer();
  // Set after the trailer, because AddInjection refuses everything from then on and the trailer's
  // points may still receive data.
  ended_ = true;
  output_.Flush();
}

// Blank pages fill the booklet up; they take the page path like any other page.
void PsWriter::WriteBookletPages() {
  const int count = BookletPageCount(pages_);
  for (int place = 0; place < count; ++place) {
    const int page = BookletPageAt(count, place);
    // Places beyond the last real page are blank: with 5 pages and a count of 8, pages 6 to 8 have
    // no body to copy.
    const bool blank = page > pages_;
    inPage_ = true;
    OpenPage(blank ? 0 : page);
    if (!blank) booklet_->CopyPage(page, [this](std::string_view bytes) { output_.Write(bytes); });
    ClosePage();
    inPage_ = false;
  }
}

void PsWriter::WriteTrailer() {
  Write("%%Trailer\n");
  At(PSINJECT_TRAILER);
  if (Nup()) Write(NupTrailerText());
  // Counts document pages, not sheets: 5 pages at 4-up give 5. A booklet's blank pages are
  // included.
  Replaceable(PSINJECT_PAGES, Format("%%%%Pages: %d\n", shown_));
  At(PSINJECT_DOCUMENTPROCESSCOLORSATEND);
  Write("%%EOF\n");
  At(PSINJECT_EOF);
  At(PSINJECT_ENDSTREAM);
}

}  // namespace qvx::psdriver
