/*
 * Fills the colour combo box and paints its entries. FillColourList attaches each colour's value
 * to its entry as item data, which is what both the initial selection and DrawColourEntry work
 * from; the name serves only as the label. Painting goes from back to front: the row's background,
 * the framed swatch, then the text.
 */
#include "watermark_colour_list.h"

#include <wingdi.h>

#include "dialog_items.h"
#include "panelkit_ids.h"

namespace panelkit {

namespace {

constexpr int kNameCharacters = 64;

struct NamedColour {
  UINT name;
  COLORREF value;
};

// In the order they are added; the list shows them sorted.
constexpr NamedColour kColours[] = {
    {IDS_COLOR_BLACK, RGB(0, 0, 0)},        {IDS_COLOR_RED, RGB(255, 0, 0)},       {IDS_COLOR_GREEN, RGB(0, 255, 0)},
    {IDS_COLOR_BLUE, RGB(0, 0, 255)},       {IDS_COLOR_GRAY, RGB(205, 205, 205)},  {IDS_COLOR_PURPLE, RGB(180, 0, 223)},
    {IDS_COLOR_YELLOW, RGB(255, 255, 0)},   {IDS_COLOR_ORANGE, RGB(238, 145, 17)}, {IDS_COLOR_AQUA, RGB(0, 255, 255)},
    {IDS_COLOR_NAVY, RGB(0, 0, 128)},       {IDS_COLOR_WHITE, RGB(255, 255, 255)}, {IDS_COLOR_PINK, RGB(248, 100, 162)},
    {IDS_COLOR_BROWN, RGB(128, 64, 0)}};

void FillWith(HDC dc, const RECT& rect, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

void FillColourList(HWND list, COLORREF selected) {
  WCHAR name[kNameCharacters];
  for (const NamedColour& colour : kColours) {
    LoadText(colour.name, name, kNameCharacters);
    // A sorted list returns the place where the entry landed, not the order of adding, so the
    // value must be attached at the returned index. A negative result means that the entry was not
    // added.
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (index >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(colour.value));
  }
  // The search waits until every entry is in, because each later addition can shift the positions
  // of earlier ones.
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  LRESULT chosen = 0;
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<COLORREF>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == selected) {
      chosen = i;
      break;
    }
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void DrawColourEntry(const DRAWITEMSTRUCT& item) {
  // An itemID of -1 stands for a combo box with no entry to draw.
  if (item.CtlType != ODT_COMBOBOX || item.CtlID != IDC_EDIT_COLOR || item.itemID == static_cast<UINT>(-1)) return;
  const HDC dc = item.hDC;
  const RECT& area = item.rcItem;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const COLORREF background = GetSysColor(focused || selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  FillWith(dc, area, background);

  const auto colour = static_cast<COLORREF>(item.itemData);
  const HBRUSH swatch = CreateSolidBrush(colour);
  // A brush must not be deleted while it is selected into a device context, so the previous one
  // goes back before DeleteObject.
  const HGDIOBJ previousBrush = swatch != nullptr ? SelectObject(dc, swatch) : nullptr;
  Rectangle(dc, area.left + 2, area.top + 2, area.left + 18, area.bottom - 2);
  if (previousBrush != nullptr) SelectObject(dc, previousBrush);
  if (swatch != nullptr) DeleteObject(swatch);
  // Rectangle covers left + 2 up to but not including left + 18. This fill covers left + 3 up to
  // left + 17, which leaves the one-pixel frame visible.
  FillWith(dc, RECT{area.left + 3, area.top + 3, area.left + 17, area.bottom - 3}, colour);

  WCHAR name[kNameCharacters];
  const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
  // The length leaves out the terminator, so at most 63 characters fit the 64-character buffer. A
  // longer name leaves the row with its swatch and no label.
  if (length < 0 || length >= kNameCharacters) return;
  SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(name));
  const COLORREF text = focused ? GetSysColor(COLOR_WINDOW) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                        : GetSysColor(COLOR_WINDOWTEXT);
  // The device context is lent by the control, so its text and background colours are put back
  // after drawing.
  const COLORREF previousText = SetTextColor(dc, text);
  const COLORREF previousBack = SetBkColor(dc, background);
  RECT label{area.left + 28, area.top, area.right, area.bottom};
  DrawTextW(dc, name, static_cast<int>(length), &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetBkColor(dc, previousBack);
  SetTextColor(dc, previousText);
}

}  // namespace panelkit
