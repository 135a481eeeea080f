/*
 * Repairs a private record in place: header values are overwritten, an out-of-range value is
 * swapped for a fixed one, and text arrays get a NUL in their last element. ValidateDevmode runs
 * ValidateWatermark on both embedded watermarks, so a watermark meets the same rules alone or
 * inside a record. TerminateDevmodeTexts takes the text steps by themselves. No rule reads another
 * field, so the order of the steps does not affect the result.
 */
#include "devmode_validation.h"

namespace {

// N is deduced from the array, so the bound follows the field's declared size: holdPin[5] keeps at
// most 4 characters. Text that already ends earlier reads the same afterwards.
template <size_t N>
void Terminate(WCHAR (&text)[N]) {
  text[N - 1] = 0;
}

// BOOL is a full integer, so a record can hold 2 or -1; both become the fallback rather than 1.
void ValidateFlag(BOOL& flag, BOOL fallback) {
  if (flag != 0 && flag != 1) flag = fallback;
}

// Tests the upper end only, which is enough for the unsigned types used here. Callers with literal
// limits name T, since the literals would otherwise deduce int.
template <typename T>
void ValidateAtMost(T& value, T highest, T fallback) {
  if (value > highest) value = fallback;
}

// Signed, so both ends are tested; 6 becomes 0 and is not clamped to 5.
void ValidateBalance(LONG& balance) {
  if (balance < -5 || balance > 5) balance = 0;
}

void TerminateWatermarkTexts(WatermarkSpec& watermark) {
  Terminate(watermark.name);
  Terminate(watermark.text);
  Terminate(watermark.fontFace);
}

// The text fields of the record and of its fax cover information (not profileName, which has no
// rule); the watermarks' are terminated with them by ValidateWatermark.
void TerminateRecordTexts(PluginDevmode& devmode) {
  Terminate(devmode.outputFilePath);
  Terminate(devmode.holdUserName);
  Terminate(devmode.holdPin);
  Terminate(devmode.accountNumber);
  FaxCoverInfo& fax = devmode.faxCover;
  Terminate(fax.recipientFax);
  Terminate(fax.stationId);
  Terminate(fax.recipientName);
  Terminate(fax.senderName);
  Terminate(fax.senderCompany);
  Terminate(fax.senderAddress);
  Terminate(fax.reservedText);
  Terminate(fax.senderFax);
  Terminate(fax.senderVoice);
  Terminate(fax.senderEmail);
  Terminate(fax.comments);
}

void ValidateFaxCover(FaxCoverInfo& fax) {
  fax.resolution = 0;  // fine, its only value
  ValidateFlag(fax.sendCoverPage, 0);
  // An undefined bit selects all three parts: 8 becomes 7.
  ValidateAtMost<DWORD>(fax.coverParts, 7, 7);
}

void ValidateColor(ColorSettings& color) {
  ValidateAtMost<DWORD>(color.correction, 3, 0);
  ValidateAtMost<DWORD>(color.rgbImages, 4, 0);
  ValidateAtMost<DWORD>(color.rgbText, 4, 0);
  ValidateAtMost<DWORD>(color.rgbGraphics, 4, 0);
  ValidateAtMost<DWORD>(color.cmykImages, 4, 0);
  ValidateAtMost<DWORD>(color.cmykText, 4, 0);
  ValidateAtMost<DWORD>(color.cmykGraphics, 4, 0);
  ValidateAtMost<DWORD>(color.balanceOn, 1, 0);
  ValidateBalance(color.balanceCyan);
  ValidateBalance(color.balanceMagenta);
  ValidateBalance(color.balanceYellow);
  ValidateBalance(color.balanceBlack);
  ValidateAtMost<DWORD>(color.tintwise, 2, 0);
}

}  // namespace

bool ValidateWatermark(WatermarkSpec* watermark) {
  if (watermark == nullptr) return false;
  TerminateWatermarkTexts(*watermark);
  // Written so that a NaN angle, which compares false both ways, is kept.
  if (watermark->angle < -180.0 || watermark->angle > 180.0) watermark->angle = 0.0;
  ValidateAtMost<DWORD>(watermark->fontStyle, 3, 0);
  // The value is replaced whole: 9, a strikeout bit plus an undefined one, becomes 0 and loses the
  // strikeout.
  ValidateAtMost<DWORD>(watermark->effects, 7, 0);
  if (watermark->intensity == 0 || watermark->intensity > 100) watermark->intensity = 100;
  ValidateAtMost<DWORD>(watermark->position, 8, 0);
  ValidateAtMost<BYTE>(watermark->unitsInches, 1, 1);
  return true;
}

bool ValidateDevmode(PluginDevmode* devmode) {
  if (devmode == nullptr) return false;
  devmode->dwSize = DEVMODE_SIZE;
  devmode->dwSignature = DEVMODE_SIGNATURE;
  devmode->dwVersion = DEVMODE_VERSION;
  ValidateFlag(devmode->watermarksOn, 0);
  ValidateAtMost<DWORD>(devmode->watermarkOrder, 3, 0);
  ValidateFlag(devmode->watermarkOverPage, 0);
  // The results can be ignored, because the address of a member is never null.
  ValidateWatermark(&devmode->watermarkFirst);
  ValidateWatermark(&devmode->watermarkOther);
  ValidateFlag(devmode->rotate180, 0);
  ValidateAtMost(devmode->outputOption, OutputOption::VerifyPrint, OutputOption::Printer);
  ValidateAtMost<WORD>(devmode->pageSizePolicy, 7, 2);
  TerminateRecordTexts(*devmode);
  ValidateFlag(devmode->blockPostScriptEscapes, 0);
  ValidateFlag(devmode->watermarkMarginAdjust, 1);
  ValidateFlag(devmode->accountNumberOn, 0);
  ValidateFlag(devmode->suppressOutput, 0);
  ValidateFaxCover(devmode->faxCover);
  ValidateColor(devmode->color);
  ValidateFlag(devmode->keepDuplicateHeldJobs, 0);
  ValidateFlag(devmode->watermarkByEscape, 0);
  return true;
}

void TerminateDevmodeTexts(PluginDevmode& devmode) {
  TerminateWatermarkTexts(devmode.watermarkFirst);
  TerminateWatermarkTexts(devmode.watermarkOther);
  TerminateRecordTexts(devmode);
}
