// The list box class: sorted, single, multiple and extended selection, item data, owner-drawn
// entries, the searches, and the LBN_* notifications.
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/list_model.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

// Runs the list box as a window procedure over a ListModel held in per-window data. Program
// messages and user input both arrive at ListBoxProc, which edits the model and the `current`
// index, and Paint draws from that same state. The style decides which part holds the selection: a
// single-selection list uses `current`, while the others use the `selected` flag of the entries
// and keep `current` as the caret. Arrow keys, and clicks outside plain multiple-selection lists,
// go through ChooseListBoxItems, which also notifies the parent; the selection messages send no
// LBN_SELCHANGE.
constexpr int kItemHeight = 16;

// State of one list box. `current` and `top` are plain indices into `model`, so code that adds or
// removes entries has to think about what they point at afterwards.
struct ListBoxData : ControlData {
  ListModel model;
  int current = -1;  // the selection of a single-selection list; the caret of the others
  // Index of the entry drawn in the first row. Painting, hit testing and LB_GETITEMRECT all
  // subtract or add it to turn entries into rows and back.
  int top = 0;
  // One height serves all the rows. It has to stay above zero because hit testing divides by it.
  int itemHeight = kItemHeight;
  int horizontalExtent = 0;  // pixels a person can scroll across; the list keeps it for its owner
  bool measured = false;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
bool MultipleSelection(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDrawn(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Only an owner-drawn list can lack strings, and then only without LBS_HASSTRINGS. In that case
// lParam of the add and find messages is a data value and must not be read as a text pointer.
bool HasStrings(DWORD style) { return !OwnerDrawn(style) || (style & LBS_HASSTRINGS) != 0; }

void Measure(HWND hwnd, ListBoxData& data) {
  if (data.measured) return;
  // Set before the parent is asked, so a message that comes back here from its WM_MEASUREITEM
  // handler cannot start a second measurement.
  data.measured = true;
  if (!OwnerDrawn(StyleOf(hwnd))) return;
  // The default height is filled in beforehand, so a parent that leaves the structure alone, or a
  // list with no parent, ends up with 16-pixel rows.
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0, kItemHeight, 0};
  if (const HWND parent = GetParent(hwnd)) Send(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  if (measure.itemHeight > 0) data.itemHeight = static_cast<int>(measure.itemHeight);
}

// Turns the lParam of an add or insert message into an entry. Text is copied, so the caller may
// reuse its buffer afterwards; a null pointer gives an empty string. Without strings the value
// itself becomes the item data.
ListEntry EntryFrom(HWND hwnd, LPARAM lParam) {
  ListEntry entry;
  if (HasStrings(StyleOf(hwnd))) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    entry.text = text != nullptr ? text : u"";
  } else {
    entry.data = static_cast<ULONG_PTR>(lParam);
  }
  return entry;
}

// Makes `index` the sole selection in either kind of list. With multiple selection, all other
// flags are cleared and the caret moves along. It sends no notification, which suits its use by
// LB_SELECTSTRING.
void Select(ListBoxData& data, DWORD style, int index) {
  if (MultipleSelection(style)) {
    for (int i = 0; i < data.model.Count(); ++i) data.model[i].selected = i == index;
  }
  data.current = index;
}

void Paint(Window& window) {
  const HWND hwnd = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  ListBoxData& data = DataOf<ListBoxData>(window);
  const DWORD style = StyleOf(hwnd);
  PaintBackground(hwnd, dc, WM_CTLCOLORLISTBOX);
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool focused = GetFocus() == hwnd;
  for (int i = data.top; i < data.model.Count(); ++i) {
    // With top 2 and a height of 16, entry 4 occupies y 32 to 48.
    const RECT row{client.left, (i - data.top) * data.itemHeight, client.right, (i - data.top + 1) * data.itemHeight};
    // Stops at the first row that starts below the client area; a row that is only partly visible
    // is still drawn.
    if (row.top >= client.bottom) break;
    const bool selected = MultipleSelection(style) ? data.model[i].selected : i == data.current;
    if (OwnerDrawn(style)) {
      UINT state = selected ? ODS_SELECTED : 0;
      // The focus state marks the caret entry, which in a multiple-selection list need not be a
      // selected one.
      if (focused && i == data.current) state |= ODS_FOCUS;
      OwnerDraw(hwnd, dc, ODT_LISTBOX, static_cast<UINT>(i), state, row, data.model[i].data);
      // The parent draws the whole entry, so the highlight and text below are skipped.
      continue;
    }
    if (selected) FillColour(dc, row, GetSysColor(COLOR_HIGHLIGHT));
    // An unselected row sets the colour the DC already has, so the restore after the label works
    // the same way for both cases.
    const COLORREF old = SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor(dc));
    Label(dc, data.model[i].text, RECT{row.left + 2, row.top, row.right, row.bottom},
          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, IsWindowEnabled(hwnd) != FALSE);
    SetTextColor(dc, old);
  }
  EndPaint(hwnd, &paint);
}

// Parents hear about selection and focus only if the list was given LBS_NOTIFY, so notifications
// from this class should go through here.
void Notify(HWND hwnd, WORD code) {
  if ((StyleOf(hwnd) & LBS_NOTIFY) != 0) NotifyParent(hwnd, code);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Holding the shared_ptr keeps the Window object alive until the message is finished, even if a
  // notification handler drops the other references.
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  ListBoxData& data = DataOf<ListBoxData>(*window);
  ListModel& model = data.model;
  const DWORD style = StyleOf(hwnd);
  const auto index = static_cast<int>(wParam);
  switch (message) {
    case WM_CREATE:
      Measure(hwnd, data);
      return 0;
    case WM_GETDLGCODE:
      // Asks the dialog manager to deliver arrow keys and characters here instead of using them to
      // move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // Sorting needs text to compare, so LBS_SORT has no effect on a list without strings: its
      // entries go to the end.
      const int at = message == LB_ADDSTRING ? model.Add(EntryFrom(hwnd, lParam), (style & LBS_SORT) != 0 && HasStrings(style))
                                             : model.Insert(index, EntryFrom(hwnd, lParam));
      // Keeps the same entry selected when a new one lands at or before it. With entry 2 selected,
      // an insert at 1 moves the selection to 3, while an insert at 3 leaves it at 2.
      if (at >= 0 && data.current >= at && !MultipleSelection(style)) ++data.current;
      Changed(hwnd);
      return at < 0 ? LB_ERR : at;
    }
    case LB_DELETESTRING: {
      const int left = model.Delete(index);
      if (left < 0) return LB_ERR;
      // Deleting the selected entry leaves nothing selected, and deleting an earlier one moves the
      // index down by one. With `current` 3, deleting entry 1 makes it 2.
      if (data.current == index) data.current = -1;
      else if (data.current > index) --data.current;
      Changed(hwnd);
      return left;
    }
    case LB_RESETCONTENT:
      model.Clear();
      data.current = -1;
      data.top = 0;
      Changed(hwnd);
      return 0;
    case LB_GETCOUNT:
      return model.Count();
    case LB_GETTEXT:
      return CopyEntryText(model, index, HasStrings(style), lParam);
    case LB_GETTEXTLEN:
      if (!model.Valid(index)) return LB_ERR;
      // A list without strings reports the size of its data value, 8 bytes in a 64-bit build,
      // since that is what LB_GETTEXT hands over there.
      return HasStrings(style) ? static_cast<LRESULT>(model[index].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_SETCURSEL:
      if (MultipleSelection(style)) return LB_ERR;
      // An index out of range, usually -1, clears the selection. The result is then LB_ERR even
      // though the clearing was done.
      data.current = model.Valid(index) ? index : -1;
      Changed(hwnd);
      return model.Valid(index) ? index : LB_ERR;
    case LB_GETCURSEL:
      if (MultipleSelection(style)) return data.current;
      return model.Valid(data.current) ? data.current : LB_ERR;
    case LB_SETSEL: {
      if (!MultipleSelection(style)) return LB_ERR;
      const auto item = static_cast<int>(lParam);
      // Item -1 applies the state to all the entries and leaves the caret where it is; a single
      // item also takes the caret.
      if (item == -1) {
        for (int i = 0; i < model.Count(); ++i) model[i].selected = wParam != FALSE;
      } else {
        if (!model.Valid(item)) return LB_ERR;
        model[item].selected = wParam != FALSE;
        data.current = item;
      }
      Changed(hwnd);
      return 0;
    }
    case LB_GETSEL:
      if (!model.Valid(index)) return LB_ERR;
      return MultipleSelection(style) ? (model[index].selected ? 1 : 0) : (index == data.current ? 1 : 0);
    case LB_GETSELCOUNT:
      if (!MultipleSelection(style)) return LB_ERR;
      return std::count_if(model.entries().begin(), model.entries().end(), [](const ListEntry& e) { return e.selected; });
    case LB_GETSELITEMS: {
      if (!MultipleSelection(style)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int written = 0;
      // wParam is the capacity of the caller's array here, not an entry index. Writing stops when
      // the array is full or the entries run out, and the result is the count written.
      for (int i = 0; i < model.Count() && written < index; ++i)
        if (model[i].selected) out[written++] = i;
      return written;
    }
    case LB_SETITEMDATA:
      if (!model.Valid(index)) return LB_ERR;
      model[index].data = static_cast<ULONG_PTR>(lParam);
      return 0;
    case LB_GETITEMDATA:
      return model.Valid(index) ? static_cast<LRESULT>(model[index].data) : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      int found = -1;
      if (HasStrings(style)) {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        // wParam is the entry to start after, with -1 meaning the top. LB_SELECTSTRING shares the
        // prefix match of LB_FINDSTRING; only LB_FINDSTRINGEXACT compares whole texts.
        found = model.Find(index, text != nullptr ? text : u"", message == LB_FINDSTRINGEXACT);
      } else {
        found = model.FindData(index, static_cast<ULONG_PTR>(lParam));
      }
      if (found >= 0 && message == LB_SELECTSTRING) {
        Select(data, style, found);
        Changed(hwnd);
      }
      return found < 0 ? LB_ERR : found;
    }
    case LB_SETTOPINDEX:
      // Index 0 is accepted even for an empty list, so scrolling to the top works at any time.
      if (!model.Valid(index) && index != 0) return LB_ERR;
      data.top = index;
      Changed(hwnd);
      return 0;
    case LB_GETTOPINDEX:
      return data.top;
    case LB_SETCARETINDEX:
      if (!model.Valid(index)) return LB_ERR;
      data.current = index;
      Changed(hwnd);
      return 0;
    case LB_GETCARETINDEX:
      return data.current;
    case LB_SETITEMHEIGHT:
      // Zero is refused because the height is a divisor in LB_ITEMFROMPOINT and in mouse clicks.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      data.itemHeight = LOWORD(lParam);
      Changed(hwnd);
      return 0;
    case LB_GETITEMHEIGHT:
      return data.itemHeight;
    case LB_GETITEMRECT: {
      // Entries above `top` get a rectangle with negative coordinates: with top 3 and a height of
      // 16, entry 1 spans -32 to -16.
      if (!model.Valid(index) || lParam == 0) return LB_ERR;
      RECT client{};
      GetClientRect(hwnd, &client);
      *reinterpret_cast<RECT*>(lParam) = {0, (index - data.top) * data.itemHeight, client.right,
                                          (index - data.top + 1) * data.itemHeight};
      return 0;
    }
    case LB_GETHORIZONTALEXTENT:
      return data.horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
      data.horizontalExtent = static_cast<int>(wParam);
      return 0;
    case LB_ITEMFROMPOINT: {
      // The nearest entry in the low word; the high word is 1 for a point outside the client area.
      if (model.Count() == 0) return MAKELONG(0, 1);
      RECT client{};
      GetClientRect(hwnd, &client);
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // With top 3 and a height of 16, a point at y 40 gives 3 + 2 = entry 5. The clamp turns
      // points beyond the list into the first or last entry; it needs at least one entry, which
      // the check for an empty list ensures.
      const int row = std::clamp(data.top + point.y / data.itemHeight, 0, model.Count() - 1);
      return MAKELONG(row, PtInRect(&client, point) ? 0 : 1);
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // Worked out after SetFocus, because LBN_SETFOCUS can run parent code that changes the
      // entries or scrolls the list.
      const int row = data.top + GET_Y_LPARAM(lParam) / data.itemHeight;
      if (!model.Valid(row)) return 0;
      // Tests for LBS_MULTIPLESEL alone. When LBS_EXTENDEDSEL is set too, the click replaces the
      // selection through ChooseListBoxItems.
      if ((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == LBS_MULTIPLESEL) {
        // Each click of a plain multiple-selection list turns one entry on or off.
        model[row].selected = !model[row].selected;
        data.current = row;
        Changed(hwnd);
        Notify(hwnd, LBN_SELCHANGE);
        return 0;
      }
      ChooseListBoxItems(hwnd, {row});
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      Notify(hwnd, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      int next = data.current;
      switch (wParam) {
        // With no current entry (-1), both Up and Down arrive at entry 0. In an empty list the
        // target is not a valid index, so the check after the switch drops the key.
        case VK_UP: next = std::max(data.current - 1, 0); break;
        case VK_DOWN: next = std::min(data.current + 1, model.Count() - 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = model.Count() - 1; break;
        case VK_SPACE:
          if (MultipleSelection(style) && model.Valid(data.current)) {
            model[data.current].selected = !model[data.current].selected;
            Changed(hwnd);
            Notify(hwnd, LBN_SELCHANGE);
          }
          return 0;
        default: return 0;
      }
      if (model.Valid(next) && next != data.current) ChooseListBoxItems(hwnd, {next});
      return 0;
    }
    case WM_SETFOCUS:
      Changed(hwnd);
      Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Changed(hwnd);
      Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, since Paint fills the background itself and a separate erase
      // would flicker.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterListBoxClass() { RegisterPredefinedClass(u"ListBox", ListBoxProc, 0, 0); }

std::vector<std::u16string> ListBoxItems(HWND hwnd) {
  std::vector<std::u16string> items;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return items;
  for (const ListEntry& entry : DataOf<ListBoxData>(*window).model.entries()) items.push_back(entry.text);
  return items;
}

// Returns indices in ascending order: none or one for a single-selection list, and the flagged
// entries for the others. The caret alone does not count as selected.
std::vector<int> ListBoxSelection(HWND hwnd) {
  std::vector<int> selected;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return selected;
  const ListBoxData& data = DataOf<ListBoxData>(*window);
  if (!MultipleSelection(StyleOf(hwnd))) {
    if (data.model.Valid(data.current)) selected.push_back(data.current);
    return selected;
  }
  for (int i = 0; i < data.model.Count(); ++i)
    if (data.model[i].selected) selected.push_back(i);
  return selected;
}

// Selects as a person would, including the LBN_SELCHANGE. Indices out of range are dropped, and if
// none remain nothing happens. For {9, 2, 4} in a list of five, a single-selection list takes 2,
// while a multiple-selection list selects 2 and 4 and puts the caret on 4.
void ChooseListBoxItems(HWND hwnd, const std::vector<int>& indices) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  ListBoxData& data = DataOf<ListBoxData>(*window);
  const DWORD style = StyleOf(hwnd);
  std::vector<int> valid;
  for (int index : indices)
    if (data.model.Valid(index)) valid.push_back(index);
  if (valid.empty()) return;
  if (MultipleSelection(style)) {
    for (int i = 0; i < data.model.Count(); ++i)
      data.model[i].selected = std::find(valid.begin(), valid.end(), i) != valid.end();
    data.current = valid.back();
  } else {
    // Choosing the entry that is already selected is no change, so the parent is not notified
    // again.
    if (data.current == valid.front()) return;
    data.current = valid.front();
  }
  Changed(hwnd);
  Notify(hwnd, LBN_SELCHANGE);
}

// Gives one picture per entry of an owner-drawn list, including entries scrolled out of view, each
// as wide as the client area and one row high. Other lists return nothing because their text is
// available from ListBoxItems.
std::vector<std::vector<unsigned char>> ListBoxPictures(HWND hwnd) {
  std::vector<std::vector<unsigned char>> pictures;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr || !OwnerDrawn(StyleOf(hwnd))) return pictures;
  ListBoxData& data = DataOf<ListBoxData>(*window);
  RECT client{};
  GetClientRect(hwnd, &client);
  for (int i = 0; i < data.model.Count(); ++i)
    pictures.push_back(EntryPicture(hwnd, ODT_LISTBOX, static_cast<UINT>(i), data.model[i].data, client.right,
                                    data.itemHeight));
  return pictures;
}

}  // namespace qvx::user
