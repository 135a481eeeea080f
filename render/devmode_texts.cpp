/*
 * Puts a NUL into the last element of each listed text field of a private record, in place, so
 * that string functions reading those fields stop inside them.
 */
#include "devmode_texts.h"

namespace {

template <size_t N>
void Terminate(WCHAR (&text)[N]) {
  // A text that fills its array loses its last character here; a shorter one keeps its content.
  text[N - 1] = 0;
}

void TerminateWatermark(WatermarkSpec& spec) {
  Terminate(spec.name);
  Terminate(spec.text);
  Terminate(spec.fontFace);
}

}  // namespace

void TerminateDevmodeTexts(PluginDevmode& devmode) {
  TerminateWatermark(devmode.watermarkFirst);
  TerminateWatermark(devmode.watermarkOther);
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
