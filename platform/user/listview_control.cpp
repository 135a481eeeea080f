// The list view class, in report style: columns, rows with one text per column, item data,
// selection states and LVN_ITEMCHANGED.
#include <commctrl.h>
#include <wingdi.h>

#include <algorithm>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/text_compare.h"
#include "user/window.h"

namespace qvx::user {

namespace {

// Runs a report-style list view as a window procedure over two vectors, the columns and the rows,
// held in per-window data. LVM_* messages edit them and Paint draws the header and rows from them.
// A row's texts are matched to columns by position, so inserting or deleting a column also shifts
// the texts in the rows. State changes on existing rows pass through SetState, which sends
// LVN_ITEMCHANGED; keys and clicks reach it through ChooseListViewRows, which adds an NM_CLICK.
// The functions after the window procedure let other code read the contents and make selections.
constexpr int kRowHeight = 18;

// One report column. The defaults stand for whatever LVM_INSERTCOLUMNW's mask leaves out.
struct Column {
  std::u16string text;
  int width = 60;
  int format = LVCFMT_LEFT;
};

// One item with its subitems. `texts` may be shorter than the column list, since it grows only
// when a cell is touched; a missing cell reads as empty.
struct Row {
  std::vector<std::u16string> texts;  // one per column
  // The caller's own value, handed back in LVN_ITEMCHANGED and searched for by LVFI_PARAM.
  LPARAM data = 0;
  // LVIS_* bits. This is the only record of what is selected; there is no separate index of the
  // current row.
  UINT state = 0;
};

// State of one list view. Row indices are positions in `rows`, so they shift whenever a row is
// inserted or deleted before them.
struct ListViewData : ControlData {
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD extended = 0;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Copies as much as fits and always terminates the result. `capacity` counts the terminator, so
// "report" with a capacity of 4 becomes "rep". A null buffer or a capacity below 1 writes nothing.
void CopyText(const std::u16string& text, LPWSTR buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = 0;
}

// Gives a writable cell, first growing the row if it is too short: column 3 of a row with one text
// makes it four texts long, the new ones empty. `column` must not be negative, so callers check
// iSubItem first. The reference lasts only until the row's texts are resized again.
std::u16string& TextOf(Row& row, int column) {
  if (row.texts.size() <= static_cast<size_t>(column)) row.texts.resize(static_cast<size_t>(column) + 1);
  return row.texts[static_cast<size_t>(column)];
}

// Changes a row's state and tells the parent, as the platform does for every state change.
void SetState(HWND hwnd, ListViewData& data, int index, UINT state, UINT mask) {
  Row& row = data.rows[static_cast<size_t>(index)];
  // Only bits in `mask` change. With selected (2) and focused (1) both set, state 0 and mask 2
  // leave 1, so the row keeps its focus.
  const UINT next = (row.state & ~mask) | (state & mask);
  // No notification goes out for a state the row already has, so callers can apply a state to many
  // rows and only real changes are reported.
  if (next == row.state) return;
  NMLISTVIEW change{};
  change.iItem = index;
  change.uOldState = row.state;
  change.uNewState = next;
  change.uChanged = LVIF_STATE;
  change.lParam = row.data;
  // Stored before the parent is told, so a handler that asks for the selection sees the new state.
  // `row` is not used after the notification, as the handler may change the row list.
  row.state = next;
  Changed(hwnd);
  NotifyParent(hwnd, &change.hdr, LVN_ITEMCHANGED);
}

void Paint(Window& window) {
  const HWND hwnd = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  PaintBackground(hwnd, dc, WM_CTLCOLOREDIT);
  RECT client{};
  GetClientRect(hwnd, &client);
  const ListViewData& data = DataOf<ListViewData>(window);
  const bool header = (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) == 0;
  int y = 0;
  // The header takes one row height at the top, and the first row of data starts below it. With
  // LVS_NOCOLUMNHEADER the rows start at 0.
  if (header) {
    int x = 0;
    for (const Column& column : data.columns) {
      const RECT cell{x, 0, x + column.width, kRowHeight};
      FillColour(dc, cell, GetSysColor(COLOR_BTNFACE));
      Outline(dc, cell, GetSysColor(COLOR_BTNSHADOW));
      Label(dc, column.text, RECT{cell.left + 4, cell.top, cell.right, cell.bottom},
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true);
      x += column.width;
    }
    y = kRowHeight;
  }
  for (const Row& row : data.rows) {
    if (y >= client.bottom) break;
    const bool selected = (row.state & LVIS_SELECTED) != 0;
    // The highlight spans the full client width, not just the columns, and is drawn before the
    // texts so that they lie on top of it.
    if (selected) FillColour(dc, RECT{0, y, client.right, y + kRowHeight}, GetSysColor(COLOR_HIGHLIGHT));
    const COLORREF old = SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor(dc));
    int x = 0;
    for (size_t c = 0; c < data.columns.size(); ++c) {
      // The data is const here, so a short row cannot be grown with TextOf; its missing cells are
      // drawn as empty text.
      const std::u16string text = c < row.texts.size() ? row.texts[c] : u"";
      Label(dc, text, RECT{x + 4, y, x + data.columns[c].width, y + kRowHeight},
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, IsWindowEnabled(hwnd) != FALSE);
      x += data.columns[c].width;
    }
    SetTextColor(dc, old);
    y += kRowHeight;
  }
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  ListViewData& data = DataOf<ListViewData>(*window);
  const auto index = static_cast<int>(wParam);
  // Reads the row count at each call, so it stays correct after rows have been added or removed
  // during the message.
  const auto validRow = [&](int row) { return row >= 0 && row < static_cast<int>(data.rows.size()); };
  switch (message) {
    case LVM_INSERTCOLUMNW: {
      const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
      if (column == nullptr) return -1;
      Column made;
      if ((column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr) made.text = column->pszText;
      if ((column->mask & LVCF_WIDTH) != 0) made.width = column->cx;
      if ((column->mask & LVCF_FMT) != 0) made.format = column->fmt;
      // A position past the end appends and a negative one goes to the front; the result tells the
      // caller which index was used.
      const int at = std::clamp(index, 0, static_cast<int>(data.columns.size()));
      data.columns.insert(data.columns.begin() + at, made);
      // Keeps existing texts under their own columns. Inserting at 1 turns {a, b} into {a, empty,
      // b}. A row with only one text needs no change, as its cell 1 is already read as empty.
      for (Row& row : data.rows)
        if (row.texts.size() > static_cast<size_t>(at)) row.texts.insert(row.texts.begin() + at, u"");
      Changed(hwnd);
      return at;
    }
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW: {
      auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
      if (column == nullptr || index < 0 || index >= static_cast<int>(data.columns.size())) return FALSE;
      Column& target = data.columns[static_cast<size_t>(index)];
      if (message == LVM_SETCOLUMNW) {
        // Unlike insertion, a null text with LVCF_TEXT set clears the heading.
        if ((column->mask & LVCF_TEXT) != 0) target.text = column->pszText != nullptr ? column->pszText : u"";
        if ((column->mask & LVCF_WIDTH) != 0) target.width = column->cx;
        if ((column->mask & LVCF_FMT) != 0) target.format = column->fmt;
        Changed(hwnd);
      } else {
        if ((column->mask & LVCF_TEXT) != 0) CopyText(target.text, column->pszText, column->cchTextMax);
        if ((column->mask & LVCF_WIDTH) != 0) column->cx = target.width;
        if ((column->mask & LVCF_FMT) != 0) column->fmt = target.format;
      }
      return TRUE;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= static_cast<int>(data.columns.size())) return FALSE;
      data.columns.erase(data.columns.begin() + index);
      // The reverse of insertion: the deleted column's text goes too, so later texts move left
      // with their columns. Rows too short to have that cell are left alone.
      for (Row& row : data.rows)
        if (row.texts.size() > static_cast<size_t>(index)) row.texts.erase(row.texts.begin() + index);
      Changed(hwnd);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < static_cast<int>(data.columns.size()) ? data.columns[static_cast<size_t>(index)].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (index < 0 || index >= static_cast<int>(data.columns.size())) return FALSE;
      data.columns[static_cast<size_t>(index)].width = static_cast<short>(LOWORD(lParam));
      Changed(hwnd);
      return TRUE;
    case LVM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      // Only whole rows can be inserted. Subitem texts are set afterwards with LVM_SETITEMW or
      // LVM_SETITEMTEXTW.
      if (item == nullptr || item->iSubItem != 0) return -1;
      Row row;
      if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr) TextOf(row, 0) = item->pszText;
      if ((item->mask & LVIF_PARAM) != 0) row.data = item->lParam;
      // The initial state is stored directly, not through SetState, so inserting a row sends no
      // LVN_ITEMCHANGED.
      if ((item->mask & LVIF_STATE) != 0) row.state = item->state & item->stateMask;
      int at = std::clamp(item->iItem, 0, static_cast<int>(data.rows.size()));
      const DWORD style = StyleOf(hwnd);
      // In a sorted list the requested position is ignored and the place is found from the first
      // column's text.
      if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0) {
        const bool ascending = (style & LVS_SORTASCENDING) != 0;
        at = 0;
        while (at < static_cast<int>(data.rows.size())) {
          const int order = CompareNoCase(TextOf(data.rows[static_cast<size_t>(at)], 0), TextOf(row, 0));
          // Only a strictly later text stops the scan, so equal texts keep their order of
          // insertion: adding "Pear" to an ascending list of "apple" and "pear" puts it at index
          // 2. If nothing stops the scan, the row goes to the end.
          if (ascending ? order > 0 : order < 0) break;
          ++at;
        }
      }
      data.rows.insert(data.rows.begin() + at, std::move(row));
      Changed(hwnd);
      return at;
    }
    case LVM_SETITEMW:
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr || !validRow(item->iItem) || item->iSubItem < 0) return FALSE;
      Row& row = data.rows[static_cast<size_t>(item->iItem)];
      if (message == LVM_SETITEMW) {
        if ((item->mask & LVIF_TEXT) != 0) TextOf(row, item->iSubItem) = item->pszText != nullptr ? item->pszText : u"";
        // Item data belongs to the whole row, so it is taken only when the message addresses
        // subitem 0.
        if ((item->mask & LVIF_PARAM) != 0 && item->iSubItem == 0) row.data = item->lParam;
        // Goes through SetState so that the parent hears of the change, as it does with
        // LVM_SETITEMSTATE.
        if ((item->mask & LVIF_STATE) != 0) SetState(hwnd, data, item->iItem, item->state, item->stateMask);
        Changed(hwnd);
      } else {
        if ((item->mask & LVIF_TEXT) != 0) CopyText(TextOf(row, item->iSubItem), item->pszText, item->cchTextMax);
        if ((item->mask & LVIF_PARAM) != 0) item->lParam = row.data;
        // The caller receives only the state bits it asked for in stateMask.
        if ((item->mask & LVIF_STATE) != 0) item->state = row.state & item->stateMask;
      }
      return TRUE;
    }
    case LVM_SETITEMTEXTW:
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (item == nullptr || !validRow(index) || item->iSubItem < 0) return message == LVM_SETITEMTEXTW ? FALSE : 0;
      // Reading a cell past the end of a short row also grows the row, so both messages can share
      // this reference.
      std::u16string& text = TextOf(data.rows[static_cast<size_t>(index)], item->iSubItem);
      if (message == LVM_SETITEMTEXTW) {
        text = item->pszText != nullptr ? item->pszText : u"";
        Changed(hwnd);
        return TRUE;
      }
      CopyText(text, item->pszText, item->cchTextMax);
      // The result is the number of characters that fit, without the terminator: 3 for "report"
      // with cchTextMax 4.
      return static_cast<LRESULT>(std::min<size_t>(text.size(), item->cchTextMax > 0 ? item->cchTextMax - 1 : 0));
    }
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (item == nullptr) return FALSE;
      // Index -1 addresses all the rows. The row count is read again on each pass because SetState
      // runs the parent's handler in between.
      if (index == -1) {
        for (int i = 0; i < static_cast<int>(data.rows.size()); ++i) SetState(hwnd, data, i, item->state, item->stateMask);
        return TRUE;
      }
      if (!validRow(index)) return FALSE;
      // With LVS_SINGLESEL, selecting a row first deselects the others, so the parent gets the
      // deselections before the new selection. The others keep their focus bit. A message that
      // does not turn selection on leaves them alone.
      if ((StyleOf(hwnd) & LVS_SINGLESEL) != 0 && (item->state & item->stateMask & LVIS_SELECTED) != 0)
        for (int i = 0; i < static_cast<int>(data.rows.size()); ++i)
          if (i != index) SetState(hwnd, data, i, 0, LVIS_SELECTED);
      SetState(hwnd, data, index, item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return validRow(index) ? static_cast<LRESULT>(data.rows[static_cast<size_t>(index)].state & lParam) : 0;
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(data.rows.size());
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(data.rows.begin(), data.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETNEXTITEM: {
      // Only the selected and focused flags are considered. When both are given a row must have
      // both, and when neither is given the next row matches.
      const UINT wanted = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
      // The search begins after the given row and does not wrap. Starting from -1 therefore
      // includes row 0, and repeating the call with each result walks through all the matches.
      for (int i = index + 1; i < static_cast<int>(data.rows.size()); ++i) {
        const UINT state = data.rows[static_cast<size_t>(i)].state;
        if (((wanted & LVNI_SELECTED) == 0 || (state & LVIS_SELECTED) != 0) &&
            ((wanted & LVNI_FOCUSED) == 0 || (state & LVIS_FOCUSED) != 0))
          return i;
      }
      return -1;
    }
    case LVM_FINDITEMW: {
      const auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
      if (find == nullptr) return -1;
      // As with LVM_GETNEXTITEM, the starting row is excluded and there is no wrapping.
      for (int i = index + 1; i < static_cast<int>(data.rows.size()); ++i) {
        Row& row = data.rows[static_cast<size_t>(i)];
        // With both flags set, a row matches on either its item data or its text. The text must
        // equal the whole first column, ignoring case.
        if ((find->flags & LVFI_PARAM) != 0 && row.data == find->lParam) return i;
        if ((find->flags & LVFI_STRING) != 0 && find->psz != nullptr && CompareNoCase(TextOf(row, 0), find->psz) == 0)
          return i;
      }
      return -1;
    }
    case LVM_DELETEITEM:
      if (!validRow(index)) return FALSE;
      data.rows.erase(data.rows.begin() + index);
      Changed(hwnd);
      return TRUE;
    case LVM_DELETEALLITEMS:
      data.rows.clear();
      Changed(hwnd);
      return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD previous = data.extended;
      // A mask of 0 means that all the bits are replaced. Otherwise only masked bits change: from
      // 0x21, mask 0x20 with value 0 leaves 0x01.
      const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      data.extended = (data.extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
      Changed(hwnd);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return data.extended;
    case LVM_ENSUREVISIBLE:
      return validRow(index) ? TRUE : FALSE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      // The current row is the first selected one, found with the control's own search, or -1 when
      // nothing is selected.
      const int current = static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      int next = current;
      // From -1, Up and Down both lead to row 0 if there is one. At either end `next` equals
      // `current`, so the key does nothing and no notification is sent.
      if (wParam == VK_UP) next = std::max(current - 1, 0);
      if (wParam == VK_DOWN) next = std::min(current + 1, static_cast<int>(data.rows.size()) - 1);
      if (next != current && validRow(next)) ChooseListViewRows(hwnd, {next});
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const int header = (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) == 0 ? kRowHeight : 0;
      const int row = (GET_Y_LPARAM(lParam) - header) / kRowHeight;
      if (validRow(row)) ChooseListViewRows(hwnd, {row});
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Changed(hwnd);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the background itself, so the separate erase is reported as done.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterListViewClass() { RegisterPredefinedClass(WC_LISTVIEWW, ListViewProc, 0, 0); }

// Gives one string per row with the cells joined by tabs, in column order. Cells a row lacks are
// filled in as empty, so with three columns each string has two separators of its own.
std::vector<std::u16string> ListViewRows(HWND hwnd) {
  std::vector<std::u16string> rows;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return rows;
  ListViewData& data = DataOf<ListViewData>(*window);
  for (Row& row : data.rows) {
    std::u16string joined;
    // At least one cell is read, so rows added before any column exists still show their item
    // text.
    for (size_t c = 0; c < std::max<size_t>(data.columns.size(), 1); ++c) {
      if (c > 0) joined += u'\t';
      joined += TextOf(row, static_cast<int>(c));
    }
    rows.push_back(joined);
  }
  return rows;
}

std::vector<int> ListViewColumnWidths(HWND hwnd) {
  std::vector<int> widths;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return widths;
  for (const Column& column : DataOf<ListViewData>(*window).columns) widths.push_back(column.width);
  return widths;
}

// Returns nothing when LVS_NOCOLUMNHEADER hides the header, so the result reflects what is
// displayed and not which columns exist.
std::vector<std::u16string> ListViewHeaders(HWND hwnd) {
  std::vector<std::u16string> headers;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr || (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) != 0) return headers;
  for (const Column& column : DataOf<ListViewData>(*window).columns) headers.push_back(column.text);
  return headers;
}

// Collects the selected rows in ascending order from their state bits. A row that only has the
// focus is not included.
std::vector<int> ListViewSelection(HWND hwnd) {
  std::vector<int> selected;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return selected;
  const ListViewData& data = DataOf<ListViewData>(*window);
  for (size_t i = 0; i < data.rows.size(); ++i)
    if ((data.rows[i].state & LVIS_SELECTED) != 0) selected.push_back(static_cast<int>(i));
  return selected;
}

// Makes `indices` the whole selection, as a click would. Indices out of range are dropped; if none
// remain, the selection is cleared, where ChooseListBoxItems would do nothing.
void ChooseListViewRows(HWND hwnd, const std::vector<int>& indices) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  ListViewData& data = DataOf<ListViewData>(*window);
  const bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
  std::vector<int> chosen;
  for (int index : indices)
    if (index >= 0 && index < static_cast<int>(data.rows.size())) chosen.push_back(index);
  // A single-selection list takes the first valid index: {7, 2, 0} with three rows selects row 2.
  if (single && chosen.size() > 1) chosen.resize(1);
  // Rows that are not chosen are cleared first, so the parent sees deselections before selections
  // and a single-selection list does not pass through a state with two rows selected. Rows that
  // stay chosen are not cleared in between and cause no extra notification.
  for (int i = 0; i < static_cast<int>(data.rows.size()); ++i) {
    const bool on = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
    if (!on) SetState(hwnd, data, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  for (int index : chosen) SetState(hwnd, data, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The click follows the state changes, so its handler can already read the new selection. It is
  // sent even when no row changed state.
  NMHDR click{};
  NotifyParent(hwnd, &click, NM_CLICK);
}

}  // namespace qvx::user
