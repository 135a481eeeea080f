/*
 * Decides whether two plug-in records hold the same settings by comparing chosen fields one at a
 * time. DevmodeFieldsEqual checks the plain flags and choices itself and passes the fax cover and
 * colour groups to SameFax and SameColor. Texts go through TextOf, which bounds each by its field,
 * and are compared exactly except for the two watermark names. A new field takes no part in the
 * result until it is added to one of these lists.
 */
#include "profile_compare.h"

#include <winbase.h>

#include <string_view>

namespace panelkit {

namespace {

// Up to the terminator, or the whole field when it has none.
template <size_t N>
std::u16string_view TextOf(const WCHAR (&field)[N]) {
  // The length is tested before the character is read, so a full field without a terminator is not
  // read past its end.
  size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return {field, length};
}

// Characters after the terminator do not count: two fields that both begin with "AB" and a
// terminator are equal whatever follows. Comparing the whole arrays would report such leftovers as
// a difference.
template <size_t N>
bool Same(const WCHAR (&a)[N], const WCHAR (&b)[N]) {
  return TextOf(a) == TextOf(b);
}

template <size_t N>
bool SameIgnoringCase(const WCHAR (&a)[N], const WCHAR (&b)[N]) {
  // lstrcmpiW needs terminated strings. The extra, zeroed element supplies the terminator even
  // when the text fills all N characters of its field.
  WCHAR left[N + 1] = {};
  WCHAR right[N + 1] = {};
  TextOf(a).copy(left, N);
  TextOf(b).copy(right, N);
  return lstrcmpiW(left, right) == 0;
}

// Exact comparison, so a change of letter case in a name or an address counts as a difference.
bool SameFax(const FaxCoverInfo& a, const FaxCoverInfo& b) {
  return Same(a.senderAddress, b.senderAddress) && Same(a.reservedText, b.reservedText) &&
         Same(a.comments, b.comments) && Same(a.senderCompany, b.senderCompany) &&
         Same(a.senderEmail, b.senderEmail) && Same(a.senderName, b.senderName) && Same(a.senderFax, b.senderFax) &&
         Same(a.senderVoice, b.senderVoice) && Same(a.recipientFax, b.recipientFax) &&
         Same(a.recipientName, b.recipientName) && Same(a.stationId, b.stationId) &&
         a.sendCoverPage == b.sendCoverPage && a.resolution == b.resolution;
}

bool SameColor(const ColorSettings& a, const ColorSettings& b) {
  return a.balanceOn == b.balanceOn && a.cmykGraphics == b.cmykGraphics && a.cmykImages == b.cmykImages &&
         a.cmykText == b.cmykText && a.tintwise == b.tintwise && a.correction == b.correction &&
         a.rgbGraphics == b.rgbGraphics && a.rgbImages == b.rgbImages && a.rgbText == b.rgbText &&
         a.balanceBlack == b.balanceBlack && a.balanceCyan == b.balanceCyan &&
         a.balanceMagenta == b.balanceMagenta && a.balanceYellow == b.balanceYellow;
}

}  // namespace

// One differing field is enough for false, and the chain stops there. The watermark names ignore
// letter case, so "Draft" and "DRAFT" are the same, while the file path, the PIN and the user name
// must match exactly.
bool DevmodeFieldsEqual(const PluginDevmode& stored, const PluginDevmode& work) {
  return stored.suppressOutput == work.suppressOutput && stored.blockPostScriptEscapes == work.blockPostScriptEscapes &&
         stored.keepDuplicateHeldJobs == work.keepDuplicateHeldJobs && stored.profileApplied == work.profileApplied &&
         stored.rotate180 == work.rotate180 && stored.accountNumberOn == work.accountNumberOn &&
         stored.watermarkMarginAdjust == work.watermarkMarginAdjust &&
         stored.watermarkByEscape == work.watermarkByEscape && stored.watermarkOverPage == work.watermarkOverPage &&
         stored.watermarksOn == work.watermarksOn && stored.outputOption == work.outputOption &&
         stored.watermarkOrder == work.watermarkOrder && stored.pageSizePolicy == work.pageSizePolicy &&
         SameIgnoringCase(stored.watermarkFirst.name, work.watermarkFirst.name) &&
         SameIgnoringCase(stored.watermarkOther.name, work.watermarkOther.name) &&
         Same(stored.outputFilePath, work.outputFilePath) && Same(stored.holdPin, work.holdPin) &&
         Same(stored.holdUserName, work.holdUserName) && SameFax(stored.faxCover, work.faxCover) &&
         SameColor(stored.color, work.color);
}

}  // namespace panelkit
