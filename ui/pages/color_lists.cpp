/*
 * Keeps the link between a list position and a stored value in the item data of each combo box
 * entry. FillColorList attaches the values, SelectByValue searches for one and SelectedValue
 * returns it, so the tables can be ordered for display without affecting what is stored. A box has
 * to be filled before a value can be selected in it.
 */
#include "color_lists.h"

#include <winuser.h>

#include "dialog_items.h"
#include "panelkit_ids.h"

namespace panelkit {

namespace {
constexpr int kEntryCharacters = 128;
}  // namespace

const ColorEntry kCorrectionEntries[4] = {
    {IDS_COLOR_PRINTER_SETTING, 0}, {IDS_COLOR_OFF, 1}, {IDS_COLOR_AUTO, 2}, {IDS_COLOR_MANUAL, 3}};
const ColorEntry kBalanceEntries[2] = {{IDS_COLOR_PRINTER_SETTING, 0}, {IDS_COLOR_MANUAL, 1}};
// The printer's toner saving: "On" is stored as 2 and listed before "Off" (1).
const ColorEntry kTintwiseEntries[3] = {{IDS_COLOR_PRINTER_SETTING, 0}, {IDS_COLOR_ON, 2}, {IDS_COLOR_OFF, 1}};
const ColorEntry kRgbEntries[5] = {{IDS_COLOR_PRINTER_SETTING, 0},
                                   {IDS_COLOR_SRGB_DISPLAY, 1},
                                   {IDS_COLOR_SRGB_VIVID, 2},
                                   {IDS_COLOR_VIVID, 3},
                                   {IDS_COLOR_OFF, 4}};
const ColorEntry kCmykEntries[5] = {{IDS_COLOR_PRINTER_SETTING, 0},
                                    {IDS_COLOR_US_CMYK, 1},
                                    {IDS_COLOR_EURO_CMYK, 2},
                                    {IDS_COLOR_VIVID_CMYK, 3},
                                    {IDS_COLOR_OFF, 4}};

// Entries are appended without clearing the box, so a second call on the same box doubles them.
void FillColorList(HWND list, std::span<const ColorEntry> entries) {
  WCHAR text[kEntryCharacters];
  for (const ColorEntry& entry : entries) {
    LoadText(entry.text, text, kEntryCharacters);
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // CB_ADDSTRING answers the entry's position or a negative error code, which must not be used
    // as an index.
    if (index >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), entry.value);
  }
}

void SelectByValue(HWND list, DWORD value) {
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  // Index -1 makes CB_SETCURSEL clear the selection. With kTintwiseEntries in an unsorted box,
  // value 2 is found at index 1, while value 7 leaves -1.
  WPARAM found = static_cast<WPARAM>(-1);
  for (LRESULT index = 0; index < count; ++index)
    if (static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)) == value) {
      found = static_cast<WPARAM>(index);
      break;
    }
  SendMessageW(list, CB_SETCURSEL, found, 0);
}

DWORD SelectedValue(HWND list) {
  const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
  // 0 is also the value of IDS_COLOR_PRINTER_SETTING in the tables above, so an unselected list
  // counts as that choice.
  if (index == CB_ERR) return 0;
  const LRESULT value = SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return value == CB_ERR ? 0 : static_cast<DWORD>(value);
}

}  // namespace panelkit
