// The module's entry points for programs (panelkit_exports.h): the watermark library, the preview
// painting and the Output Options checks, each the same code the pages and dialogs run.
#include "panelkit_exports.h"

#include <winbase.h>

#include "devmode_validation.h"
#include "output_options_rules.h"
#include "watermark_drawing.h"
#include "watermark_store.h"

DECLSPEC_EXPORT BOOL WINAPI QvxReadWatermark(HANDLE hPrinter, LPCWSTR pName, WatermarkSpec* pWatermark) {
  return panelkit::ReadWatermark(hPrinter, pName, pWatermark) ? TRUE : FALSE;
}

DECLSPEC_EXPORT INT WINAPI QvxDrawWatermarkPreview(HDC hdc, HWND hwnd, const WatermarkSpec* pWatermark,
                                                   HANDLE hPrinter) {
  return panelkit::DrawWatermarkPreview(hdc, hwnd, pWatermark, hPrinter);
}

DECLSPEC_EXPORT BOOL WINAPI QvxCheckOutputSettings(const PluginDevmode* pDevmode, UINT* pMessage) {
  if (pDevmode == nullptr || pMessage == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The record comes from outside the module: its texts are ended inside their fields first.
  PluginDevmode record = *pDevmode;
  TerminateDevmodeTexts(record);
  const FaxCoverInfo& fax = record.faxCover;
  const std::optional<panelkit::OutputCheckFailure> failure = panelkit::CheckOutputEntries(
      {static_cast<DWORD>(record.outputOption), record.holdUserName, record.holdPin, true, fax.recipientName,
       fax.recipientFax, fax.stationId, fax.sendCoverPage != 0, fax.coverParts});
  *pMessage = failure ? failure->message : 0;
  return TRUE;
}
