// The published device-context, document and escape functions of printer contexts.
#include <winbase.h>
#include <winerror.h>
#include <wingdi.h>

#include <string>

#include "gdi/dc_handles.h"

namespace {

// A handle of a context that is not a printer's fails here too, with the same error as an unknown
// one.
qvx::gdi::PrinterDc* Find(HDC hdc) {
  qvx::gdi::PrinterDc* dc = qvx::gdi::FindPrinterDc(hdc);
  if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace

// Only the device name and the DEVMODE count; driver and port are ignored. The handle is reserved
// first because Create needs its value, and it names a context only once BindDc has run.
extern "C" HDC WINAPI CreateDCW(LPCWSTR /*pwszDriver*/, LPCWSTR pwszDevice, LPCWSTR /*pszPort*/, const DEVMODEW* pdm) {
  if (pwszDevice == nullptr || *pwszDevice == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HDC hdc = qvx::gdi::ReserveDc();
  std::unique_ptr<qvx::gdi::PrinterDc> dc = qvx::gdi::PrinterDc::Create(hdc, pwszDevice, pdm);
  if (dc == nullptr) return nullptr;
  qvx::gdi::BindDc(hdc, std::move(dc));
  return hdc;
}

// Takes contexts of any kind. The handle is removed from the table at once, while the object is
// destroyed when its last shared reference goes, at the latest holder's release.
extern "C" BOOL WINAPI DeleteDC(HDC hdc) {
  const std::shared_ptr<qvx::gdi::DrawingContext> dc = qvx::gdi::ReleaseDc(hdc);
  if (dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// The handle is checked before the document info, so with both bad the error is
// ERROR_INVALID_HANDLE.
extern "C" int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  qvx::gdi::PrinterDc* dc = Find(hdc);
  if (dc == nullptr) return SP_ERROR;
  if (lpdi == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  return dc->StartDoc(*lpdi);
}

extern "C" int WINAPI StartPage(HDC hdc) {
  qvx::gdi::PrinterDc* dc = Find(hdc);
  return dc == nullptr ? SP_ERROR : dc->StartPage();
}

extern "C" int WINAPI EndPage(HDC hdc) {
  qvx::gdi::PrinterDc* dc = Find(hdc);
  return dc == nullptr ? SP_ERROR : dc->EndPage();
}

extern "C" int WINAPI EndDoc(HDC hdc) {
  qvx::gdi::PrinterDc* dc = Find(hdc);
  return dc == nullptr ? SP_ERROR : dc->EndDoc();
}

extern "C" int WINAPI AbortDoc(HDC hdc) {
  qvx::gdi::PrinterDc* dc = Find(hdc);
  return dc == nullptr ? SP_ERROR : dc->AbortDoc();
}

// Unlike the document calls above, a bad handle gives 0 here, not SP_ERROR.
extern "C" int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  qvx::gdi::PrinterDc* dc = Find(hdc);
  return dc == nullptr ? 0 : dc->Escape(iEscape, cjInput, lpInData, cjOutput, lpOutData);
}

// Uses FindContext so that contexts other than printers answer as well. A printer context also
// returns 0 for an index it does not know, so 0 alone does not prove a bad handle.
extern "C" int WINAPI GetDeviceCaps(HDC hdc, int index) {
  qvx::gdi::DrawingContext* dc = qvx::gdi::FindContext(hdc);
  if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return dc == nullptr ? 0 : dc->DeviceCaps(index);
}
