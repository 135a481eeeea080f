// What the Output Options page asks of the settings it is left with: which fields apply to each
// output choice, and the checks with their messages in their order. The page checks what its
// controls hold; qvx print checks the same values given on its command line.
#pragma once

#include <windef.h>

#include <optional>

namespace panelkit {

struct OutputFieldFlags {
  bool pin;
  bool userName;
  bool keepPrevious;
};

// Confidential Print: all three; Reserve, Repeat and Verify Print: user name and keep-previous;
// any other value: none.
OutputFieldFlags OutputFields(DWORD outputOption);

// Empty, or nothing but white space.
bool IsBlank(const WCHAR* text);
bool HasQuote(const WCHAR* text);

// The entries checked when the page is left. The fax entries are checked only with checkFax.
struct OutputEntries {
  DWORD outputOption;
  const WCHAR* userName;
  const WCHAR* pin;
  bool checkFax;
  const WCHAR* recipientName;
  const WCHAR* recipientFax;
  const WCHAR* stationId;
  bool sendCoverPage;
  DWORD coverParts;
};

// The first failing check: its message (string table) and the control that takes the focus.
struct OutputCheckFailure {
  UINT message;
  int control;
};

std::optional<OutputCheckFailure> CheckOutputEntries(const OutputEntries& entries);

}  // namespace panelkit
