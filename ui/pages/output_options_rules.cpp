/*
 * Decides which held-job fields an output choice uses and finds the first entry that would stop
 * the page from being left. CheckOutputEntries takes its flags from OutputFields, then tests the
 * user name, the PIN and the fax entries in that order, and returns at the first failure with the
 * message and the control to focus. It keeps no state and shows nothing itself; an empty result
 * means that every check that applied has passed.
 */
#include "output_options_rules.h"

#include "panelkit_ids.h"
#include "plugin_devmode.h"

namespace panelkit {

namespace {

bool IsWhiteSpace(WCHAR c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

size_t Length(const WCHAR* text) {
  size_t length = 0;
  while (text != nullptr && text[length] != 0) ++length;
  return length;
}

// Only the low three bits count as cover parts: a value of 0x8 is treated as no part chosen.
constexpr DWORD kCoverPartBits = 0x7;

constexpr DWORD Value(OutputOption option) { return static_cast<DWORD>(option); }

}  // namespace

OutputFieldFlags OutputFields(DWORD outputOption) {
  switch (outputOption) {
    case Value(OutputOption::ConfidentialPrint): return {true, true, true};
    case Value(OutputOption::ReservePrint):
    case Value(OutputOption::RepeatPrint):
    case Value(OutputOption::VerifyPrint): return {false, true, true};
    default: return {false, false, false};
  }
}

bool IsBlank(const WCHAR* text) {
  // A null text skips the loop and counts as blank, so a missing entry fails the same check as an
  // empty one.
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i)
    if (!IsWhiteSpace(text[i])) return false;
  return true;
}

bool HasQuote(const WCHAR* text) {
  for (size_t i = 0; text != nullptr && text[i] != 0; ++i)
    if (text[i] == u'"') return true;
  return false;
}

std::optional<OutputCheckFailure> CheckOutputEntries(const OutputEntries& entries) {
  const OutputFieldFlags fields = OutputFields(entries.outputOption);
  if (fields.userName) {
    if (IsBlank(entries.userName)) return OutputCheckFailure{IDS_ERROR_USER_NAME, IDC_HOLD_USER_NAME};
    if (HasQuote(entries.userName)) return OutputCheckFailure{IDS_ERROR_USER_NAME_QUOTE, IDC_HOLD_USER_NAME};
  }
  if (fields.pin) {
    // The length test comes first because a null PIN has length 0 and returns here, before the
    // loop reads through the pointer. "123" is too short, "1204" is long enough but fails on the
    // 0, and "1264" passes.
    if (Length(entries.pin) < 4) return OutputCheckFailure{IDS_ERROR_PIN_LENGTH, IDC_HOLD_PIN};
    for (size_t i = 0; entries.pin[i] != 0; ++i)
      if (entries.pin[i] < u'1' || entries.pin[i] > u'6') return OutputCheckFailure{IDS_ERROR_PIN_CHARACTERS, IDC_HOLD_PIN};
  }
  if (entries.checkFax && entries.outputOption == Value(OutputOption::Fax)) {
    if (IsBlank(entries.recipientName)) return OutputCheckFailure{IDS_ERROR_RECIPIENT_NAME, IDC_FAX_RECIPIENT_NAME};
    if (IsBlank(entries.recipientFax)) return OutputCheckFailure{IDS_ERROR_RECIPIENT_FAX, IDC_FAX_RECIPIENT_FAX};
    if (IsBlank(entries.stationId)) return OutputCheckFailure{IDS_ERROR_STATION, IDC_FAX_STATION};
    // The station box was the last one checked, so it takes the focus.
    if (entries.sendCoverPage && (entries.coverParts & kCoverPartBits) == 0)
      return OutputCheckFailure{IDS_ERROR_COVER_PARTS, IDC_FAX_STATION};
  }
  return std::nullopt;
}

}  // namespace panelkit
