/*
 * Turns live windows into plain state records and carries a person's choice back to the controls.
 * BuildWindowState walks everything below a top-level window and has BuildControlState describe
 * each control. The kind string from KindOf decides which further questions a control is asked,
 * and ChooseAsAPerson picks its action by the same strings, so a new kind has to be added in all
 * these places. Much of the reading sends messages or paints, which is why it belongs on the
 * window's own thread.
 */
#include "user/window_state_builder.h"

#include <commctrl.h>
#include <winuser.h>

#include "user/controls.h"
#include "user/message_queue.h"
#include "user/text_compare.h"
#include "user/window.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

// The identifier of a property sheet's own tab control.
constexpr int kSheetTabId = 0x3020;

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// An unknown window gives an empty name, which matches none of the classes tested here, so KindOf
// falls through to "picture" for it.
std::u16string ClassOf(HWND hwnd) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  return window == nullptr ? std::u16string() : window->windowClass->name;
}

bool IsClass(HWND hwnd, const char16_t* name) { return CompareNoCase(ClassOf(hwnd), name) == 0; }

// The identifier alone proves nothing, since a program may give the same number to a control of
// its own; the class must match too. Null means the window is not treated as a property sheet.
HWND SheetTab(HWND top) {
  const HWND tab = GetDlgItem(top, kSheetTabId);
  return tab != nullptr && IsClass(tab, WC_TABCONTROLW) ? tab : nullptr;
}

// A static whose window procedure the program replaced paints itself (a preview in a frame).
bool PaintedByProgram(HWND hwnd) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return false;
  WindowGuard guard(WindowLock());
  return window->proc != window->windowClass->proc;
}

// A container such as a dialog page only groups other controls. BuildWindowState leaves it out,
// while its children still appear because Descendants lists them on their own.
bool IsContainer(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// Statics that show an icon or a frame, or that have no text, name nothing and are passed over. A
// group box counts even without a title.
bool IsLabel(HWND hwnd) {
  if (IsClass(hwnd, u"Static")) {
    const DWORD type = StyleOf(hwnd) & SS_TYPEMASK;
    const bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                      type == SS_LEFTNOWORDWRAP;
    return text && !TextOf(hwnd).empty();
  }
  return IsClass(hwnd, u"Button") && (StyleOf(hwnd) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The text of these kinds is their content, or they have none, so their name has to come from a
// label. Buttons, check boxes and statics carry their name in their own text.
bool NamedByLabel(const std::string& kind) {
  return kind == "edit" || kind == "listbox" || kind == "combobox" || kind == "updown" || kind == "trackbar" ||
         kind == "listview" || kind == "tab";
}

// The nearest label or group box before the control among its siblings, in template order.
std::u16string LabelBefore(HWND control) {
  const std::shared_ptr<Window> parent = FindWindow(GetParent(control));
  if (parent == nullptr) return {};
  std::vector<HWND> siblings;
  {
    WindowGuard guard(WindowLock());
    siblings = parent->children;
  }
  const auto at = std::find(siblings.begin(), siblings.end(), control);
  // Stepping back before looking keeps the control from naming itself. With "&Name:", edit, edit
  // as siblings, both edits are called "Name:", since another edit in between does not end the
  // search.
  for (auto before = at; before != siblings.begin();) {
    --before;
    if (IsLabel(*before)) return WithoutMnemonics(TextOf(*before));
  }
  return {};
}

}  // namespace

std::u16string WithoutMnemonics(const std::u16string& text) {
  std::u16string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // An '&' with something after it is skipped and the next character is kept whatever it is:
    // "&Save" gives "Save" and "A && B" gives "A & B". A lone '&' at the end is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    plain.push_back(text[i]);
  }
  return plain;
}

std::string KindOf(HWND control) {
  const DWORD style = StyleOf(control);
  if (IsClass(control, u"Button")) {
    // The button type is a number in the low bits, not a set of flags, so the masked value is
    // compared whole. Plain push buttons and types not listed end as "button".
    switch (style & BS_TYPEMASK) {
      case BS_DEFPUSHBUTTON: return "defbutton";
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return "checkbox";
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return "radio";
      case BS_GROUPBOX: return "groupbox";
      case BS_OWNERDRAW: return "picture";
      default: return "button";
    }
  }
  if (IsClass(control, u"Static"))
    return (style & SS_TYPEMASK) == SS_OWNERDRAW || PaintedByProgram(control) ? "picture" : "static";
  if (IsClass(control, u"Edit")) return "edit";
  if (IsClass(control, u"ListBox")) return "listbox";
  if (IsClass(control, u"ComboBox")) return "combobox";
  if (IsClass(control, UPDOWN_CLASSW)) return "updown";
  if (IsClass(control, TRACKBAR_CLASSW)) return "trackbar";
  if (IsClass(control, WC_LISTVIEWW)) return "listview";
  if (IsClass(control, WC_TABCONTROLW)) return "tab";
  // A window of the program's own class paints itself.
  return "picture";
}

// Fills in what every control has, then what its kind adds. Fields that do not apply to the kind
// keep their defaults.
ControlState BuildControlState(HWND control) {
  ControlState state;
  state.handle = control;
  state.id = GetDlgCtrlID(control);
  state.kind = KindOf(control);
  state.text = TextOf(control);
  const DWORD style = StyleOf(control);
  state.accessibleName = NamedByLabel(state.kind) ? LabelBefore(control) : WithoutMnemonics(state.text);
  RECT rect{};
  GetWindowRect(control, &rect);
  // Positions are relative to the top-level window's client area, also for a control nested in a
  // page. A control at (110, 150) on the desktop, with that client area starting at (100, 130), is
  // reported at (10, 20).
  const RECT client = ClientOnDesktop(RootOf(control));
  OffsetRect(&rect, -client.left, -client.top);
  state.rect = rect;
  // This is the control's own setting only, whereas the visibility below also depends on its
  // parents.
  state.enabled = IsWindowEnabled(control) != FALSE;
  state.visible = IsWindowVisible(control) != FALSE;
  const std::shared_ptr<Window> window = FindWindow(control);
  state.focused = window != nullptr && window->thread != nullptr && window->thread->focus == control;
  if (state.kind == "edit" || state.kind == "static") {
    // SS_CENTER and SS_RIGHT have the values of ES_CENTER and ES_RIGHT.
    const DWORD type = style & (state.kind == "edit" ? DWORD{ES_CENTER | ES_RIGHT} : DWORD{SS_TYPEMASK});
    // An edit's alignment is two bits among unrelated flags: ES_MULTILINE with ES_CENTER is 5, and
    // masking with 3 leaves 1, "center". A static's type is one number, so all of it must match:
    // SS_ICON is 3 and gives no alignment.
    state.align = type == SS_CENTER ? "center" : type == SS_RIGHT ? "right" : "";
  }
  if (state.kind == "edit") {
    state.password = (style & ES_PASSWORD) != 0;
    state.multiline = (style & ES_MULTILINE) != 0;
    state.readOnly = (style & ES_READONLY) != 0;
    DWORD from = 0, to = 0;
    // The positions come back through the pointers because the message's return value has only 16
    // bits for each. Equal positions mean a caret without a selection.
    Send(control, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    state.textSelection = {static_cast<int>(from), static_cast<int>(to)};
  }
  if (state.kind == "checkbox" || state.kind == "radio") state.checked = static_cast<int>(Send(control, BM_GETCHECK, 0, 0));
  if (state.kind == "listbox") {
    state.items = ListBoxItems(control);
    state.selected = ListBoxSelection(control);
    // Each click toggles an entry only with LBS_MULTIPLESEL alone. If LBS_EXTENDEDSEL is set as
    // well, the masked value differs and the list counts as an extended one.
    state.toggles = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) == LBS_MULTIPLESEL;
    state.itemPngs = ListBoxPictures(control);
  }
  if (state.kind == "combobox") {
    state.items = ComboBoxItems(control);
    // A negative index means no current entry and leaves the selection empty.
    if (const int current = ComboBoxSelection(control); current >= 0) state.selected = {current};
    state.itemPngs = ComboBoxPictures(control);
    // An owner-drawn face shows its current entry as the owner drew it.
    if (!state.itemPngs.empty()) state.png = ClientPng(control);
    // The combo box type fills the low two bits: simple is 1, drop-down 2 and drop-down list 3.
    // Testing for a single bit would confuse the list with the other two. Only those two have an
    // edit field whose selection can be asked for.
    state.readOnly = (style & 3) == CBS_DROPDOWNLIST;
    DWORD from = 0, to = 0;
    if (!state.readOnly &&
        Send(control, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to)) != CB_ERR)
      state.textSelection = {static_cast<int>(from), static_cast<int>(to)};
  }
  if (state.kind == "listview") {
    state.items = ListViewRows(control);
    state.selected = ListViewSelection(control);
    state.columnWidths = ListViewColumnWidths(control);
    state.headers = ListViewHeaders(control);
  }
  if (state.kind == "tab") {
    state.items = TabTitles(control);
    if (const int current = TabSelection(control); current >= 0) state.selected = {current};
  }
  if (state.kind == "trackbar") {
    TrackbarRange(control, &state.rangeMin, &state.rangeMax, &state.position);
    state.ticks = TrackbarTicks(control);
  }
  if (state.kind == "updown") UpDownRange(control, &state.rangeMin, &state.rangeMax, &state.position);
  if (state.kind == "picture") state.png = ClientPng(control);
  return state;
}

WindowState BuildWindowState(HWND top) {
  WindowState state;
  state.handle = top;
  state.caption = TextOf(top);
  GetWindowRect(top, &state.rect);
  state.client = ClientOnDesktop(top);
  state.owner = GetWindow(top, GW_OWNER);
  state.enabled = IsWindowEnabled(top) != FALSE;
  state.visible = IsWindowVisible(top) != FALSE;
  const HWND sheetTab = SheetTab(top);
  if (sheetTab != nullptr) {
    state.tabs = TabTitles(sheetTab);
    state.currentTab = TabSelection(sheetTab);
  }
  for (HWND control : Descendants(top)) {
    // The sheet's own tab control is already reported through the tabs and current tab above. A
    // tab control with another identifier stays in the list as an ordinary control.
    if (control == sheetTab || IsContainer(control)) continue;
    state.controls.push_back(BuildControlState(control));
  }
  return state;
}

void ChooseAsAPerson(HWND control, const std::vector<int>& indices) {
  // Input to a disabled control, or to one under a disabled parent, is ignored as it would be for
  // a person. The empty test also guards the calls to front() below.
  if (!TakesInput(control) || indices.empty()) return;
  // A top-level handle stands for its property sheet, and the first index picks the page. Without
  // a sheet tab nothing happens.
  if ((StyleOf(control) & WS_CHILD) == 0) {
    if (const HWND tab = SheetTab(control)) ChooseTab(tab, indices.front());
    return;
  }
  const std::string kind = KindOf(control);
  // The focus moves before the choice is made, so the control has it when the change is reported.
  // An up-down is left out and changes without moving the focus.
  if (kind == "listbox" || kind == "combobox" || kind == "listview" || kind == "trackbar" || kind == "tab")
    SetFocus(control);
  // List boxes and list views receive all the indices; the other kinds use only the first. Kinds
  // not named here ignore the choice.
  if (kind == "listbox") ChooseListBoxItems(control, indices);
  if (kind == "combobox") ChooseComboBoxItem(control, indices.front());
  if (kind == "listview") ChooseListViewRows(control, indices);
  if (kind == "trackbar") ChooseTrackbarPosition(control, indices.front());
  if (kind == "updown") ChooseUpDownPosition(control, indices.front());
  if (kind == "tab") ChooseTab(control, indices.front());
}

}  // namespace qvx::user
