/*
 * Fills the private record field by field, with one function for each kind of sub-record;
 * SetDevmodeDefaults calls them all, for the watermark twice. Texts are emptied by their first
 * character alone, so older characters can remain behind the terminator and two default records
 * need not match byte for byte.
 */
#include "devmode_defaults.h"

#include <cstring>

namespace {

// An empty text field is a terminator in its first character; what follows carries no meaning.
template <size_t N>
void ClearText(WCHAR (&text)[N]) {
  text[0] = 0;
}

}  // namespace

void SetWatermarkDefaults(WatermarkSpec* watermark) {
  if (watermark == nullptr) return;
  ClearText(watermark->name);
  ClearText(watermark->text);
  watermark->angle = 0.0;
  watermark->color = 0;
  static constexpr WCHAR kDefaultFace[] = u"Arial";
  // The size includes the terminator, so six characters are written and the rest of the field
  // keeps its content.
  std::memcpy(watermark->fontFace, kDefaultFace, sizeof(kDefaultFace));
  watermark->fontSize = 72;
  watermark->fontStyle = 0;
  watermark->effects = 0;
  watermark->intensity = 100;
  watermark->position = 0;
  watermark->unitsInches = 1;
  watermark->offsetVertical = 0.0;
  watermark->offsetHorizontal = 0.0;
  watermark->charSet = 0;
  watermark->dynamicText = 0;
}

void SetFaxCoverDefaults(FaxCoverInfo* fax) {
  if (fax == nullptr) return;
  ClearText(fax->recipientFax);
  ClearText(fax->stationId);
  fax->resolution = 0;
  fax->sendCoverPage = 0;
  ClearText(fax->recipientName);
  ClearText(fax->senderName);
  ClearText(fax->senderCompany);
  ClearText(fax->senderAddress);
  ClearText(fax->reservedText);
  ClearText(fax->senderFax);
  ClearText(fax->senderVoice);
  ClearText(fax->senderEmail);
  ClearText(fax->comments);
  fax->coverParts = 7;
}

ColorSettings* SetColorDefaults(ColorSettings* color) {
  // Clears the sub-record as a whole, so a field added to it starts at zero without a line here.
  // The other functions need an assignment for each new field.
  if (color != nullptr) std::memset(color, 0, sizeof(*color));
  return color;
}

// A caller with fresh memory has to initialise the fields not assigned here itself. ConvertDevmode
// relies on the size and signature written first.
bool SetDevmodeDefaults(PluginDevmode* devmode) {
  if (devmode == nullptr) return false;
  devmode->dwSize = DEVMODE_SIZE;
  devmode->dwSignature = DEVMODE_SIGNATURE;
  devmode->dwVersion = DEVMODE_VERSION;
  devmode->watermarksOn = 0;
  devmode->watermarkOrder = 0;
  SetWatermarkDefaults(&devmode->watermarkFirst);
  SetWatermarkDefaults(&devmode->watermarkOther);
  devmode->rotate180 = 0;
  devmode->outputOption = OutputOption::Printer;
  devmode->pageSizePolicy = 2;
  ClearText(devmode->outputFilePath);
  ClearText(devmode->holdUserName);
  ClearText(devmode->holdPin);
  devmode->blockPostScriptEscapes = 0;
  devmode->watermarkMarginAdjust = 1;
  devmode->accountNumberOn = 0;
  ClearText(devmode->accountNumber);
  SetFaxCoverDefaults(&devmode->faxCover);
  devmode->suppressOutput = 0;
  SetColorDefaults(&devmode->color);
  devmode->keepDuplicateHeldJobs = 0;
  devmode->watermarkByEscape = 0;
  return true;
}
