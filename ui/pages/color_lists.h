// The drop-down lists of the Manual Color page and its correction dialog: their entries (a
// string of the module with the value it stands for as item data) and the two operations by
// which a stored value is shown and read back.
#pragma once

#include <windef.h>

#include <span>

namespace panelkit {

struct ColorEntry {
  UINT text;
  DWORD value;
};

// In the order the lists show them.
extern const ColorEntry kCorrectionEntries[4];
extern const ColorEntry kBalanceEntries[2];
extern const ColorEntry kTintwiseEntries[3];
extern const ColorEntry kRgbEntries[5];
extern const ColorEntry kCmykEntries[5];

// The entries added to the combo box, each with its value as item data.
void FillColorList(HWND list, std::span<const ColorEntry> entries);

// Selects the first entry whose item data equals value; nothing is selected when none does.
void SelectByValue(HWND list, DWORD value);

// The selected entry's item data; 0 when the list is empty or nothing is selected.
DWORD SelectedValue(HWND list);

}  // namespace panelkit
