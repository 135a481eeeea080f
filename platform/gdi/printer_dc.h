// A printer device context: the open printer, the core driver enabled for it, the document in
// progress and the document events of the driver's UI module. Drawing on the context becomes
// PostScript in the current page (WritePage).
#pragma once

#include <windef.h>
#include <wingdi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/dc_drawing.h"
#include "gdi/ps_draw.h"
#include "psdriver/devmode_layout.h"
#include "psdriver/pdev.h"

namespace qvx::gdi {

class PrinterDc final : public DrawingContext {
 public:
  // Opens the printer and enables its driver with the device mode (the user's printing preferences
  // when null). Null with the thread's last error set when either fails.
  static std::unique_ptr<PrinterDc> Create(HDC hdc, std::u16string printerName, const DEVMODEW* devmode);
  ~PrinterDc() override;
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;

  int StartDoc(const DOCINFOW& info);
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  int Escape(int escape, int cjInput, LPCSTR in, int cjOutput, LPSTR out);
  int DeviceCaps(int index) const override;

  // PostScript into the page being drawn; false outside a page.
  bool WritePage(std::string_view postscript);

 private:
  PrinterDc(HDC hdc, HANDLE printer, std::u16string printerName, psdriver::DevmodeBuffer devmode,
            std::unique_ptr<psdriver::PsDevice> device);
  // DrvDocumentEvent, for the events the UI module asked for; its result, or
  // DOCUMENTEVENT_SUCCESS for an event it did not ask for.
  int DocumentEvent(int event, ULONG cbIn, PVOID pvIn, ULONG cbOut = 0, PVOID pvOut = nullptr);
  void QueryEventFilter();

  HDC hdc_;
  HANDLE printer_;
  std::u16string printerName_;
  psdriver::DevmodeBuffer devmode_;  // the job's, for the driver of each further document
  std::unique_ptr<psdriver::PsDevice> device_;
  bool documentDone_ = false;  // a document was printed: the next one gets a fresh driver
  bool filterQueried_ = false;
  std::optional<std::vector<DWORD>> events_;  // nothing: every event
  bool inDocument_ = false;
  bool inPage_ = false;
  PsDrawingSurface* drawing_ = nullptr;  // the surface the drawing calls write through
};

}  // namespace qvx::gdi
