// The seam between the window system and a display: what a display is told about top-level
// windows and their controls, and the input it hands back. The window logic stays here, in the
// program that owns the windows; a display only shows what it is told and reports what a person
// did. Without a display the windows work the same, headless.
#pragma once

#include <windef.h>

#include <string>
#include <vector>

namespace qvx::user {

// One control of a top-level window, as a person sees it.
struct ControlState {
  HWND handle = nullptr;
  int id = 0;
  // "button", "defbutton", "checkbox", "radio", "groupbox", "static", "edit", "listbox",
  // "combobox", "updown", "trackbar", "listview", "tab", "picture".
  std::string kind;
  std::u16string text;            // as written, with its '&' mnemonics
  std::u16string accessibleName;  // as the platform's accessibility layer names the control
  RECT rect{};                    // pixels, relative to the top-level window's client area
  bool enabled = true;
  bool visible = true;
  bool focused = false;
  bool password = false;
  bool multiline = false;
  bool readOnly = false;
  int checked = 0;  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
  // Where a static's or an edit box's text sits in its rectangle: "center", "right", or empty for
  // the left.
  std::string align;
  // Edit boxes and editable combo boxes: the selected part of the text, from and to (equal for a
  // caret), in UTF-16 units. Empty for the other kinds.
  std::vector<int> textSelection;
  // List box, combo box and list view entries (a list view row's columns joined by tabs), tab
  // titles.
  std::vector<std::u16string> items;
  std::vector<int> selected;  // selected entries, ascending; the current tab
  bool toggles = false;       // a list box each click of which toggles one entry (LBS_MULTIPLESEL)
  int rangeMin = 0;           // up-down and trackbar
  int rangeMax = 0;
  int position = 0;
  std::vector<int> ticks;  // trackbar: the values that carry a tick
  // List view: each column's width in pixels, and the header titles shown above the rows.
  std::vector<int> columnWidths;
  std::vector<std::u16string> headers;
  // For pictures a window paints itself (owner-drawn statics and buttons, statics whose procedure
  // the program replaced, windows of a program's own classes) and for the face of an owner-drawn
  // combo box: the PNG its own paint code made. Empty for the other kinds.
  std::vector<unsigned char> png;
  // For owner-drawn list and combo box entries: each entry's PNG, in the order of `items`.
  std::vector<std::vector<unsigned char>> itemPngs;
};

struct WindowState {
  HWND handle = nullptr;
  std::u16string caption;
  RECT rect{};  // on the desktop
  RECT client{};  // the client area, in the same coordinates as rect
  HWND owner = nullptr;
  bool enabled = true;  // false while a modal window it owns runs
  bool visible = true;
  // Every control below the window (also those of property sheet pages), in template (z and tab)
  // order.
  std::vector<ControlState> controls;
  // For a property sheet: its page titles and the current page.
  std::vector<std::u16string> tabs;
  int currentTab = -1;
};

// What a display implements. The window system calls it on the thread that owns the window,
// after the message that caused a change has been handled, with changes coalesced.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual void WindowShown(const WindowState& state) = 0;
  virtual void WindowChanged(const WindowState& state) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
};

// Installs the display (null: headless). Windows already shown are reported to it at once.
void SetDisplayBackend(DisplayBackend* backend);

// The desktop's size in pixels, as the display shows it (GetDesktopWindow's rectangle).
void SetDesktopSize(int width, int height);

// The state of a shown top-level window, for a display that (re)connects; false for a handle that
// is not a top-level window.
bool ReadWindowState(HWND top, WindowState* state);

// Input from a person, safe to call from any thread. Each is posted to the window's own thread and
// becomes the messages the platform would send for it. False for a handle that is not a window.
bool DeliverClick(HWND control);
// Two clicks in quick succession: on a list box's entry (by index), elsewhere on the control's
// middle. The second press comes as WM_LBUTTONDBLCLK, as the platform reports it.
bool DeliverDoubleClick(HWND control, int item);
// Typed text into an edit or editable combo box: the control gets the focus, then a character
// message per character, as typing does.
bool DeliverText(HWND control, const std::u16string& text);
// A key pressed and released on the window with the focus (Tab, Enter, Escape, arrows, Alt+letter).
bool DeliverKey(HWND focus, UINT virtualKey, bool shift, bool alt);
// A choice: entries of a list or combo box (one for single selection), the tab of a tab control
// or property sheet, the position of a trackbar or up-down control.
bool DeliverSelect(HWND control, const std::vector<int>& indices);
bool DeliverMove(HWND top, int x, int y);
// The title bar's close button: WM_CLOSE, which a dialog turns into IDCANCEL.
bool DeliverClose(HWND top);
bool DeliverFocus(HWND control);
// The part of an edit or editable combo box's text a person selected (with the mouse, or all of
// it), from and to in UTF-16 units, which what they type next replaces.
bool DeliverTextSelection(HWND control, int from, int to);

// What the window system hands the display module it loads: the calls above, so that the module
// needs none of the platform's internal names, which the platform library does not export.
struct DisplaySeam {
  void (*setDisplayBackend)(DisplayBackend* backend);
  void (*setDesktopSize)(int width, int height);
  bool (*readWindowState)(HWND top, WindowState* state);
  bool (*deliverClick)(HWND control);
  bool (*deliverText)(HWND control, const std::u16string& text);
  bool (*deliverKey)(HWND focus, UINT virtualKey, bool shift, bool alt);
  bool (*deliverSelect)(HWND control, const std::vector<int>& indices);
  bool (*deliverMove)(HWND top, int x, int y);
  bool (*deliverClose)(HWND top);
  bool (*deliverFocus)(HWND control);
  bool (*deliverDoubleClick)(HWND control, int item);
  bool (*deliverTextSelection)(HWND control, int from, int to);
};

// The display module's entry, exported as kDisplayAttachEntry: it installs its display through
// the seam's setDisplayBackend and answers whether it did.
using DisplayAttach = bool (*)(const DisplaySeam& seam);
inline constexpr char kDisplayAttachEntry[] = "QvxDisplayAttach";

}  // namespace qvx::user
