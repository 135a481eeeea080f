#include "gdi/printer_dc.h"

#include <winbase.h>
#include <winddiui.h>
#include <winerror.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "psdriver/devmode_layout.h"
#include "psdriver/render_device.h"

namespace qvx::gdi {
namespace {

constexpr UINT kFilterCapacity = 32;
// DocumentPropertiesW's answer when it wrote the device mode (the dialog result IDOK).
constexpr LONG kDevmodeWritten = 1;

// The job's full device mode: the given one merged into the user's printing preferences by the
// driver (which also validates it), or the preferences alone.
psdriver::DevmodeBuffer JobDevmode(HANDLE printer, std::u16string& name, const DEVMODEW* devmode) {
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) return {};
  psdriver::DevmodeBuffer full(static_cast<size_t>(size));
  psdriver::DevmodeBuffer input = psdriver::DevmodeBuffer::CopyOf(devmode);
  const DWORD mode = DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0);
  if (DocumentPropertiesW(nullptr, printer, name.data(), full.get(), input.get(), mode) != kDevmodeWritten) return {};
  return full;
}

}  // namespace

std::unique_ptr<PrinterDc> PrinterDc::Create(HDC hdc, std::u16string printerName, const DEVMODEW* devmode) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, nullptr)) return nullptr;
  const psdriver::DevmodeBuffer full = JobDevmode(printer, printerName, devmode);
  std::unique_ptr<psdriver::PsDevice> device =
      full ? psdriver::EnablePrinterDevice(printer, printerName, *full.get()) : nullptr;
  if (device == nullptr) {
    const DWORD error = full ? GetLastError() : ERROR_INVALID_PARAMETER;
    ClosePrinter(printer);
    SetLastError(error);
    return nullptr;
  }
  return std::unique_ptr<PrinterDc>(
      new PrinterDc(hdc, printer, std::move(printerName), psdriver::DevmodeBuffer::CopyOf(full.get()), std::move(device)));
}

PrinterDc::PrinterDc(HDC hdc, HANDLE printer, std::u16string printerName, psdriver::DevmodeBuffer devmode,
                     std::unique_ptr<psdriver::PsDevice> device)
    : hdc_(hdc), printer_(printer), printerName_(std::move(printerName)), devmode_(std::move(devmode)),
      device_(std::move(device)) {
  const PageGeometry geometry{DeviceCaps(LOGPIXELSX), DeviceCaps(LOGPIXELSY), DeviceCaps(PHYSICALHEIGHT),
                              DeviceCaps(PHYSICALOFFSETX), DeviceCaps(PHYSICALOFFSETY)};
  auto surface = std::make_unique<PsDrawingSurface>([this](std::string_view ps) { return WritePage(ps); }, geometry);
  drawing_ = surface.get();
  SetSurface(std::move(surface));
}

PrinterDc::~PrinterDc() {
  if (inDocument_) AbortDoc();
  DocumentEvent(DOCUMENTEVENT_DELETEDC, 0, nullptr);
  device_.reset();
  ClosePrinter(printer_);
}

void PrinterDc::QueryEventFilter() {
  // The filter record ends in an array of event codes; room for kFilterCapacity of them.
  constexpr size_t arrayOffset = offsetof(DOCEVENT_FILTER, aDocEventCall);
  std::vector<std::byte> buffer(arrayOffset + kFilterCapacity * sizeof(DWORD));
  DOCEVENT_FILTER header{};
  header.cbSize = static_cast<UINT>(buffer.size());
  header.cElementsAllocated = kFilterCapacity;
  std::memcpy(buffer.data(), &header, arrayOffset);
  const int result = DrvDocumentEvent(printer_, hdc_, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                      static_cast<ULONG>(buffer.size()), buffer.data());
  std::memcpy(&header, buffer.data(), arrayOffset);
  events_.emplace();
  if (result != DOCUMENTEVENT_SUCCESS || header.cElementsReturned > kFilterCapacity) {
    events_.reset();  // no usable filter: every event goes to the module
    return;
  }
  for (UINT i = 0; i < header.cElementsReturned; ++i) {
    DWORD event;
    std::memcpy(&event, buffer.data() + arrayOffset + i * sizeof(DWORD), sizeof event);
    events_->push_back(event);
  }
}

int PrinterDc::DocumentEvent(int event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
  if (!filterQueried_) {
    filterQueried_ = true;
    QueryEventFilter();
  }
  if (events_ && std::find(events_->begin(), events_->end(), static_cast<DWORD>(event)) == events_->end())
    return DOCUMENTEVENT_SUCCESS;
  return DrvDocumentEvent(printer_, hdc_, event, cbIn, pvIn, cbOut, pvOut);
}

int PrinterDc::StartDoc(const DOCINFOW& info) {
  if (inDocument_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (DocumentEvent(DOCUMENTEVENT_STARTDOC, sizeof info, const_cast<DOCINFOW*>(&info)) == DOCUMENTEVENT_FAILURE)
    return SP_ERROR;
  // Each document is a job of its own with a driver of its own, as the spooler plays every job
  // back through a newly enabled driver: its pages and counters start again at 1.
  if (documentDone_) {
    std::unique_ptr<psdriver::PsDevice> fresh = psdriver::EnablePrinterDevice(printer_, printerName_, *devmode_.get());
    if (fresh == nullptr) return SP_ERROR;
    device_ = std::move(fresh);
    documentDone_ = false;
  }
  std::u16string name = info.lpszDocName != nullptr ? std::u16string(info.lpszDocName) : std::u16string();
  std::u16string output = info.lpszOutput != nullptr ? std::u16string(info.lpszOutput) : std::u16string();
  std::u16string datatype = u"RAW";
  DOC_INFO_1W doc{name.data(), info.lpszOutput != nullptr ? output.data() : nullptr, datatype.data()};
  const DWORD jobId = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  if (jobId == 0) return SP_ERROR;
  // A document without a name hands the driver none, so a name it already holds stays.
  if (!device_->StartDoc(info.lpszDocName != nullptr ? name.data() : nullptr, jobId)) {
    AbortPrinter(printer_);
    return SP_ERROR;
  }
  inDocument_ = true;
  DocumentEvent(DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, const_cast<DWORD*>(&jobId));
  return static_cast<int>(jobId);
}

int PrinterDc::StartPage() {
  if (!inDocument_ || inPage_) return SP_ERROR;
  if (!device_->StartPage()) return SP_ERROR;
  inPage_ = true;
  // A booklet's pages are printed out of order, so each carries the drawing's definitions itself.
  drawing_->BeginPage(device_->PageCount() == 1 || device_->Setup().booklet);
  DocumentEvent(DOCUMENTEVENT_STARTPAGE, 0, nullptr);
  return 1;
}

int PrinterDc::EndPage() {
  if (!inPage_) return SP_ERROR;
  DocumentEvent(DOCUMENTEVENT_ENDPAGE, 0, nullptr);
  inPage_ = false;
  return device_->SendPage() ? 1 : SP_ERROR;
}

int PrinterDc::EndDoc() {
  if (!inDocument_) return SP_ERROR;
  if (inPage_) EndPage();
  // The module may still print (a cover page) while the document is open.
  DocumentEvent(DOCUMENTEVENT_ENDDOC, 0, nullptr);
  if (inPage_) EndPage();
  inDocument_ = false;
  documentDone_ = true;
  // A job that lost bytes on their way out is not delivered half-written.
  if (!device_->EndDoc(0)) {
    const DWORD error = GetLastError();
    AbortPrinter(printer_);
    SetLastError(error);
    return SP_ERROR;
  }
  const BOOL delivered = EndDocPrinter(printer_);
  const DWORD error = GetLastError();
  DocumentEvent(DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
  // The caller learns why the spooler failed, whatever the event did meanwhile.
  if (!delivered) SetLastError(error);
  return delivered ? 1 : SP_ERROR;
}

int PrinterDc::AbortDoc() {
  if (!inDocument_) return SP_ERROR;
  DocumentEvent(DOCUMENTEVENT_ABORTDOC, 0, nullptr);
  inDocument_ = false;
  inPage_ = false;
  documentDone_ = true;
  device_->EndDoc(ED_ABORTDOC);
  return AbortPrinter(printer_) ? 1 : SP_ERROR;
}

int PrinterDc::Escape(int escape, int cjInput, LPCSTR in, int cjOutput, LPSTR out) {
  if (cjInput < 0 || cjOutput < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DOCEVENT_ESCAPE event{escape, cjInput, const_cast<CHAR*>(in)};
  DocumentEvent(DOCUMENTEVENT_ESCAPE, sizeof event, &event);
  const int result = static_cast<int>(device_->Escape(static_cast<ULONG>(escape), static_cast<ULONG>(cjInput),
                                                      const_cast<CHAR*>(in), static_cast<ULONG>(cjOutput), out));
  // Passthrough PostScript may have changed the page's colour, font or lines.
  drawing_->ForgetState();
  return result;
}

bool PrinterDc::WritePage(std::string_view postscript) { return inPage_ && device_->WriteSpool(postscript); }

}  // namespace qvx::gdi
