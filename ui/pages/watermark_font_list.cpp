/*
 * Fills a list control with the face names that a printer's device context offers. FillFontList
 * gets the driver's name from the spooler, makes a device context from it and lets GDI call
 * AddFace for each font found, with the list's handle passed along as lParam. Without a printer
 * name or a device context nothing is added.
 */
#include "watermark_font_list.h"

#include <wingdi.h>
#include <winspool.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace panelkit {

namespace {

// The driver of a printer's device context: its UI module's file name without folder and
// extension.
std::u16string DriverModuleName(HANDLE printer) {
  const std::u16string fallback = u"PS5UI";
  DWORD needed = 0;
  // Called without a buffer, the spooler only reports the size needed; a size below the fixed
  // structure means there is nothing usable to read.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return fallback;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return fallback;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (info->pConfigFile == nullptr) return fallback;
  std::u16string file(info->pConfigFile);
  const size_t folder = file.find_last_of(u"\\/");
  if (folder != std::u16string::npos) file.erase(0, folder + 1);
  const size_t dot = file.rfind(u'.');
  if (dot == std::u16string::npos) return fallback;
  file.erase(dot);
  return file;
}

int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW* /*metrics*/, DWORD /*type*/, LPARAM lParam) {
  const auto list = reinterpret_cast<HWND>(lParam);
  const auto face = reinterpret_cast<LPARAM>(font->lfFaceName);
  // With DEFAULT_CHARSET and no face name GDI reports a face once for each character set it
  // supports, so a name already listed is skipped.
  if (SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), face) == CB_ERR)
    SendMessageW(list, CB_ADDSTRING, 0, face);
  // Zero would end the enumeration.
  return 1;
}

}  // namespace

void FillFontList(HWND list, HANDLE printer, const WCHAR* printerName) {
  if (printerName == nullptr) return;
  const std::u16string driver = DriverModuleName(printer);
  const HDC dc = CreateDCW(driver.c_str(), printerName, nullptr, nullptr);
  if (dc == nullptr) return;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &wanted, AddFace, reinterpret_cast<LPARAM>(list), 0);
  DeleteDC(dc);
}

}  // namespace panelkit
