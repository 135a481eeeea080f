// The core driver's PostScript writer: a DSC 3.0 document streamed block by block, stopping at
// every injection point for the render plug-in and the application's injected PostScript. A
// booklet keeps its page bodies aside and writes the whole document, imposed, at its end.
#pragma once

#include <windef.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "psdriver/booklet_pages.h"
#include "psdriver/nup_layout.h"
#include "psdriver/ps_job_setup.h"
#include "psdriver/ps_output.h"

namespace qvx::psdriver {

class PsWriter {
 public:
  // Asks the render plug-in for its text at an injection point; true when the plug-in handled the
  // point (it writes through Write meanwhile). Replacing points (page comment, page count, ...)
  // leave out the driver's own comment when handled.
  using Inject = std::function<bool(DWORD index)>;

  PsWriter(PsJobSetup setup, Inject inject, PsOutput& output);

  // Bytes at the current point: the plug-in's insertions, page content, passthrough data. A
  // booklet's page content is kept until the document ends.
  void Write(std::string_view bytes);

  // PostScript that the application asked to have at an injection point; pageNumber 0 means every
  // page (page-level points) or the document (document-level points). False, and nothing kept,
  // when the point has already been written (for that page).
  bool AddInjection(DWORD point, DWORD pageNumber, std::string data);

  // The document's header, prolog and setup are written with the first page (or at the end of a
  // document without pages), so that injections asked for after the start still reach them. A
  // booklet's document is written at its end, its pages in booklet order through the same page
  // path, so the injection points and page comments follow the pages as they are printed.
  void BeginPage();
  void EndPage();
  void EndDocument();

  bool InPage() const { return inPage_; }
  bool Ended() const { return ended_; }
  // Bytes outside any page: after the job's setup, before the next page (booklet pages too).
  void WriteBetweenPages(std::string_view bytes);
  // The pages the document has begun.
  int PageCount() const { return pages_; }
  // False when the job is incomplete: its output refused bytes or a booklet's pages were lost.
  bool Ok() const { return output_.Ok() && (booklet_ == nullptr || booklet_->Ok()); }
  const PsJobSetup& Setup() const { return setup_; }

 private:
  struct Injection {
    DWORD point;
    DWORD pageNumber;
    std::string data;
  };

  void BeginDocument();
  void At(DWORD point);                                   // plug-in, then application data
  void Replaceable(DWORD point, std::string_view text);  // the driver's text unless handled
  void WriteHeader();
  void WriteSetup();
  void OpenPage(int page);  // the page path before the body; page 0 is a blank page
  void ClosePage();         // and after it
  void WritePageSetup();
  void WriteBookletPages();
  void WriteTrailer();
  bool Nup() const { return layout_.pagesPerSheet > 1; }
  double PageWidth() const;
  double PageHeight() const;

  PsJobSetup setup_;
  Inject inject_;
  PsOutput& output_;
  NupLayout layout_;
  std::vector<Injection> injections_;
  std::unique_ptr<BookletPages> booklet_;  // a booklet's page bodies
  bool collecting_ = false;                // page bodies go to booklet_
  bool begun_ = false;
  bool inPage_ = false;
  bool ended_ = false;
  int pages_ = 0;    // begun by the document
  int shown_ = 0;    // through the page path, in the order they are printed
  int current_ = 0;  // the document's number of the page being written
  std::set<DWORD> documentPointsWritten_;
  std::set<DWORD> pagePointsWritten_;  // of the page being written (current_)
};

}  // namespace qvx::psdriver
