// The combo box class: drop-down lists, editable drop-downs, owner-drawn entries with item data,
// and the CBN_* notifications.
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstdint>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/list_model.h"
#include "user/message_queue.h"
#include "user/text_field.h"
#include "user/window.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

constexpr int kItemHeight = 16;

// The state of one combo box. current is an index into model or -1 for no choice; the text in the
// field is the window's own text, so an editable field can hold text that matches no entry.
struct ComboData : ControlData {
  ListModel model;
  int current = -1;
  int itemHeight = kItemHeight;
  TextField field;  // the editable field's selection and typed-text limit
  bool dropped = false;
  bool measured = false;
  // The owner-drawn entries as last drawn; drawn again after the control has been repainted.
  std::vector<std::vector<unsigned char>> entryPictures;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
// The two low style bits are a number: 1 simple, 2 drop-down, 3 drop-down list. Only the last has
// no field to type in.
bool Editable(DWORD style) { return (style & 3) != CBS_DROPDOWNLIST; }
bool OwnerDrawn(DWORD style) { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// Owner-drawn entries without CBS_HASSTRINGS consist of their data value alone, so searching,
// sorting and showing text do not apply to them.
bool HasStrings(DWORD style) { return !OwnerDrawn(style) || (style & CBS_HASSTRINGS) != 0; }

// Text the control sets itself (an entry chosen, WM_SETTEXT) stands selected whole, so that what
// a person types next replaces it.
void SetText(Window& window, const std::u16string& text) {
  {
    // The lock covers just the assignment; it is released before the selection is set and the
    // repaint is asked for.
    WindowGuard guard(WindowLock());
    window.text = text;
  }
  DataOf<ComboData>(window).field.Select(0, -1, text.size());
  Changed(window.handle);
}

// Makes an entry the current one without telling the parent. An index outside the list clears the
// choice and empties the text, and an entry without a string also leaves the text empty.
void Select(Window& window, int index) {
  ComboData& data = DataOf<ComboData>(window);
  data.current = data.model.Valid(index) ? index : -1;
  SetText(window, data.current >= 0 && HasStrings(StyleOf(window.handle)) ? data.model[data.current].text : u"");
}

void Measure(HWND hwnd, ComboData& data) {
  if (data.measured) return;
  // Set before the parent is asked, so a message that comes back here during WM_MEASUREITEM does
  // not ask again.
  data.measured = true;
  if (!OwnerDrawn(StyleOf(hwnd))) return;
  MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0, kItemHeight, 0};
  if (const HWND parent = GetParent(hwnd)) Send(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  // A parent that does not answer leaves the default already in the structure, and a height of
  // zero is ignored.
  if (measure.itemHeight > 0) data.itemHeight = static_cast<int>(measure.itemHeight);
}

// Reads lParam as the style demands: a pointer to text when entries have strings, with null taken
// as empty text, otherwise the data value itself.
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

void Paint(Window& window) {
  const HWND hwnd = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  const DWORD style = StyleOf(hwnd);
  // Whatever caused this repaint may have changed the entries too, so their stored pictures are
  // dropped and ComboBoxPictures draws them anew on request.
  DataOf<ComboData>(window).entryPictures.clear();
  PaintBackground(hwnd, dc, WM_CTLCOLOREDIT);
  RECT client{};
  GetClientRect(hwnd, &client);
  const ComboData& data = DataOf<ComboData>(window);
  // The 16 pixels at the right are left for the drop button, and the field is at most 22 pixels
  // high even when the window is taller.
  const RECT field{client.left, client.top, client.right - 16, client.top + std::min<LONG>(client.bottom, 22)};
  Outline(dc, RECT{client.left, field.top, client.right, field.bottom}, GetSysColor(COLOR_BTNSHADOW));
  FillColour(dc, RECT{field.right, field.top + 1, client.right - 1, field.bottom - 1}, RGB(225, 225, 225));
  if (OwnerDrawn(style) && data.model.Valid(data.current)) {
    OwnerDraw(hwnd, dc, ODT_COMBOBOX, static_cast<UINT>(data.current), ODS_COMBOBOXEDIT,
              RECT{field.left + 1, field.top + 1, field.right, field.bottom - 1}, data.model[data.current].data);
  } else {
    Label(dc, TextOf(hwnd), RECT{field.left + 3, field.top, field.right, field.bottom},
          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, IsWindowEnabled(hwnd) != FALSE);
  }
  EndPaint(hwnd, &paint);
}

// A person's change of the editable field's text: no entry stays chosen, and the parent hears
// CBN_EDITUPDATE before the field shows the text and CBN_EDITCHANGE after.
void Edit(Window& window, std::u16string inserted) {
  const HWND hwnd = window.handle;
  ComboData& data = DataOf<ComboData>(window);
  std::u16string text = TextOf(hwnd);
  const std::u16string before = text;
  // Works on a local copy of the text. A result other than kDone beeps, but the comparison with
  // the earlier text decides whether the edit goes on.
  if (ReplaceSelection(data.field, text, std::move(inserted)) != Replaced::kDone) MessageBeep(0);
  if (text == before) return;
  data.current = -1;
  NotifyParent(hwnd, CBN_EDITUPDATE);
  {
    // Stored only after CBN_EDITUPDATE, so a parent that reads the text in that notification still
    // gets the old one.
    WindowGuard guard(WindowLock());
    window.text = text;
  }
  Changed(hwnd);
  NotifyParent(hwnd, CBN_EDITCHANGE);
}

void Type(Window& window, char16_t character) {
  // Backspace first widens the selection over what is to go and then replaces it with nothing.
  // Other characters below 0x20 are control codes and are dropped.
  if (character == 8) {
    WidenForDeletion(DataOf<ComboData>(window).field, false, TextOf(window.handle).size());
    Edit(window, u"");
  } else if (character >= 0x20) {
    Edit(window, std::u16string(1, character));
  }
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  ComboData& data = DataOf<ComboData>(*window);
  ListModel& model = data.model;
  const DWORD style = StyleOf(hwnd);
  // Narrowing to int turns a wParam of -1 back into -1, the value that stands for no entry.
  const auto index = static_cast<int>(wParam);
  switch (message) {
    case WM_CREATE: {
      // Must come before the resize below, which uses the item height that the parent may set
      // here.
      Measure(hwnd, data);
      // The height a template gives includes the dropped list; the window is the field.
      if ((style & 3) != CBS_SIMPLE) {
        RECT client{};
        GetClientRect(hwnd, &client);
        // An item height of 16 or less gives a window 22 pixels high, and one of 20 gives 26.
        SetWindowPos(hwnd, nullptr, 0, 0, client.right, std::max(data.itemHeight, kItemHeight) + 6,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | (Editable(style) ? DLGC_WANTCHARS | DLGC_HASSETSEL : 0);
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const int at = message == CB_ADDSTRING ? model.Add(EntryFrom(hwnd, lParam), (style & CBS_SORT) != 0 && HasStrings(style))
                                             : model.Insert(index, EntryFrom(hwnd, lParam));
      // An entry placed at or before the chosen one moves it down: with entry 2 chosen, an
      // insertion at 1 makes it 3. With no choice, -1 is below any valid position and stays.
      if (at >= 0 && data.current >= at) ++data.current;
      Changed(hwnd);
      return at < 0 ? CB_ERR : at;
    }
    case CB_DELETESTRING: {
      const int left = model.Delete(index);
      if (left < 0) return CB_ERR;
      // Deleting the chosen entry clears the choice and the text; deleting an earlier one only
      // moves the index up, so the same entry stays chosen.
      if (data.current == index) Select(*window, -1);
      else if (data.current > index) --data.current;
      Changed(hwnd);
      return left;
    }
    case CB_RESETCONTENT:
      model.Clear();
      data.current = -1;
      // An editable field keeps its text when the list is emptied; a drop-down list can show only
      // an entry, so its text goes too.
      if (!Editable(style)) SetText(*window, u"");
      Changed(hwnd);
      return 0;
    case CB_GETCOUNT:
      return model.Count();
    case CB_GETCURSEL:
      return model.Valid(data.current) ? data.current : CB_ERR;
    case CB_SETCURSEL:
      // An invalid index, -1 among them, clears the choice and still returns CB_ERR. The parent is
      // not notified.
      Select(*window, index);
      return model.Valid(index) ? index : CB_ERR;
    case CB_GETLBTEXT:
      return CopyEntryText(model, index, HasStrings(style), lParam);
    case CB_GETLBTEXTLEN:
      if (!model.Valid(index)) return CB_ERR;
      // An entry without a string counts as long as its data value, not as a number of characters.
      return HasStrings(style) ? static_cast<LRESULT>(model[index].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case CB_SETITEMDATA:
      if (!model.Valid(index)) return CB_ERR;
      model[index].data = static_cast<ULONG_PTR>(lParam);
      Changed(hwnd);
      return 0;
    case CB_GETITEMDATA:
      return model.Valid(index) ? static_cast<LRESULT>(model[index].data) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      int found = -1;
      if (HasStrings(style)) {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        found = model.Find(index, text != nullptr ? text : u"", message == CB_FINDSTRINGEXACT);
      } else {
        // Without strings lParam is a data value to look for, not a pointer, and must not be read
        // as text.
        found = model.FindData(index, static_cast<ULONG_PTR>(lParam));
      }
      if (found >= 0 && message == CB_SELECTSTRING) Select(*window, found);
      return found < 0 ? CB_ERR : found;
    }
    case CB_LIMITTEXT:
      // Zero asks for the largest limit, not for a field that takes nothing.
      data.field.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
      return TRUE;
    case CB_SETEDITSEL:
      if (!Editable(style)) return CB_ERR;
      // Each half is a 16-bit position, -1 as the word 0xFFFF.
      data.field.Select(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), TextOf(hwnd).size());
      Changed(hwnd);
      return TRUE;
    case EM_SETSEL:
      // What the dialog manager sends a control that takes the selection when the focus comes
      // by the keyboard; the field takes it as its own edit box would.
      if (!Editable(style)) return 0;
      data.field.Select(static_cast<int>(wParam), static_cast<int>(lParam), TextOf(hwnd).size());
      Changed(hwnd);
      return 0;
    case CB_GETEDITSEL: {
      if (!Editable(style)) return CB_ERR;
      const auto from = static_cast<DWORD>(data.field.From()), to = static_cast<DWORD>(data.field.To());
      // Either pointer may be null. The full positions go through the pointers, while the packed
      // result caps each half: position 70000 is returned as 65535.
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = to;
      return MAKELRESULT(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
    }
    case CB_SHOWDROPDOWN:
      // Only a real change notifies the parent, and the new state is stored first, so
      // CB_GETDROPPEDSTATE asked from the handler already gives it.
      if (data.dropped != (wParam != FALSE)) {
        data.dropped = wParam != FALSE;
        NotifyParent(hwnd, data.dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
        Changed(hwnd);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return data.dropped ? TRUE : FALSE;
    case CB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0) return CB_ERR;
      data.itemHeight = LOWORD(lParam);
      return 0;
    case CB_GETITEMHEIGHT:
      return data.itemHeight;
    case WM_SETTEXT: {
      if (!Editable(style)) {
        const auto* text = reinterpret_cast<const char16_t*>(lParam);
        // A drop-down list accepts only text that exactly matches one of its entries and then
        // chooses that entry; other text returns CB_ERR and changes nothing.
        const int found = text != nullptr ? model.Find(-1, text, true) : -1;
        if (found < 0) return CB_ERR;
        Select(*window, found);
        return TRUE;
      }
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      SetText(*window, text != nullptr ? text : u"");
      return TRUE;
    }
    case WM_CHAR:
      if (Editable(style)) Type(*window, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN: {
      // From no choice (-1) both arrows lead to entry 0. In an empty list Up gives 0 and Down
      // gives -1, and neither is valid, so nothing is chosen; at either end next equals current
      // and the parent hears nothing.
      int next = data.current;
      if (wParam == VK_UP) next = std::max(data.current - 1, 0);
      if (wParam == VK_DOWN) next = std::min(data.current + 1, model.Count() - 1);
      if ((wParam == VK_UP || wParam == VK_DOWN) && model.Valid(next) && next != data.current)
        ChooseComboBoxItem(hwnd, next);
      // A drop-down list is done after the arrows. An editable field goes on to treat the key as
      // deletion or caret movement.
      if (!Editable(style)) return 0;
      if (wParam == VK_DELETE) {
        WidenForDeletion(data.field, true, TextOf(hwnd).size());
        Edit(*window, u"");
      } else if (data.field.MoveCaret(static_cast<UINT>(wParam), GetKeyState(VK_SHIFT) < 0, TextOf(hwnd).size())) {
        Changed(hwnd);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      Changed(hwnd);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Changed(hwnd);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the background itself, so a separate erase is reported as done.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBoxClass() { RegisterPredefinedClass(u"ComboBox", ComboBoxProc, 0, 0); }

// Copies the entry texts in list order. Entries that have only data give empty strings, so
// positions still match the indexes; a handle without a window gives an empty list.
std::vector<std::u16string> ComboBoxItems(HWND hwnd) {
  std::vector<std::u16string> items;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return items;
  for (const ListEntry& entry : DataOf<ComboData>(*window).model.entries()) items.push_back(entry.text);
  return items;
}

int ComboBoxSelection(HWND hwnd) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  return window == nullptr ? -1 : DataOf<ComboData>(*window).current;
}

// A choice as a person makes it, used here for the arrow keys: unlike CB_SETCURSEL it notifies the
// parent, after the new index and text are in place. An index outside the list does nothing.
void ChooseComboBoxItem(HWND hwnd, int index) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr || !DataOf<ComboData>(*window).model.Valid(index)) return;
  Select(*window, index);
  NotifyParent(hwnd, CBN_SELCHANGE);
  NotifyParent(hwnd, CBN_SELENDOK);
}

// Gives one picture for each entry of an owner-drawn combo box, and none for other styles.
// Pictures are kept until the next repaint clears them.
std::vector<std::vector<unsigned char>> ComboBoxPictures(HWND hwnd) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr || !OwnerDrawn(StyleOf(hwnd))) return {};
  // A pending repaint comes first: whatever made it may have changed the entries' look.
  PaintNow(hwnd);
  ComboData& data = DataOf<ComboData>(*window);
  // A count that matches means the stored pictures are still good. After a repaint of a list with
  // three entries it is 0 against 3, so all are drawn again; an empty list matches at once.
  if (data.entryPictures.size() == static_cast<size_t>(data.model.Count())) return data.entryPictures;
  RECT client{};
  GetClientRect(hwnd, &client);
  data.entryPictures.clear();
  // Each entry is drawn at the full client width and the current item height.
  for (int i = 0; i < data.model.Count(); ++i)
    data.entryPictures.push_back(EntryPicture(hwnd, ODT_COMBOBOX, static_cast<UINT>(i), data.model[i].data,
                                              client.right, data.itemHeight));
  return data.entryPictures;
}

}  // namespace qvx::user
