// The button class: push and default buttons, check boxes, radio buttons, group boxes and
// buttons painted by their owner.
#include <wingdi.h>
#include <winuser.h>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_painting.h"

namespace qvx::user {

namespace {

// The state of one button between messages. The type is not kept here but read from the window
// style, and checked holds a BST_* value that BM_GETCHECK hands back as it stands.
struct ButtonData : ControlData {
  UINT checked = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
};

// The low style bits hold one type number, not flags, so types are compared for equality. Reading
// them afresh lets a BM_SETSTYLE take effect with the next message.
DWORD TypeOf(HWND button) { return static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK; }

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// Repaints only when the state differs, and tells the parent nothing: a program's BM_SETCHECK
// stays silent, while BN_CLICKED comes from Click alone.
void SetCheck(Window& window, UINT state) {
  ButtonData& data = DataOf<ButtonData>(window);
  if (data.checked == state) return;
  data.checked = state;
  Changed(window.handle);
}

// The other automatic radio buttons of the group: from the group's first control (WS_GROUP) to
// the next group.
void UncheckGroup(HWND button) {
  const HWND parent = GetParent(button);
  if (parent == nullptr) return;
  // The walk goes round the group and ends when it is back at the button itself, so the button
  // just checked is never cleared.
  for (HWND at = GetNextDlgGroupItem(parent, button, FALSE); at != nullptr && at != button;
       at = GetNextDlgGroupItem(parent, at, FALSE)) {
    if (TypeOf(at) != BS_AUTORADIOBUTTON) continue;
    if (const std::shared_ptr<Window> other = FindWindow(at)) SetCheck(*other, BST_UNCHECKED);
  }
}

// The common end of a mouse click, a space bar press and BM_CLICK. Automatic types change their
// own state; for the others the parent has to do it.
void Click(Window& window) {
  const HWND handle = window.handle;
  const DWORD type = TypeOf(handle);
  ButtonData& data = DataOf<ButtonData>(window);
  if (type == BS_AUTOCHECKBOX) SetCheck(window, data.checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  // The states run 0 unchecked, 1 checked, 2 indeterminate, so a click on an indeterminate box
  // gives (2 + 1) % 3 = 0.
  if (type == BS_AUTO3STATE) SetCheck(window, (data.checked + 1) % 3);
  if (type == BS_AUTORADIOBUTTON) {
    SetCheck(window, BST_CHECKED);
    UncheckGroup(handle);
  }
  // Sent last, so that a parent asking for the check state in its handler reads the new one, with
  // the rest of the group already cleared.
  NotifyParent(handle, BN_CLICKED);
}

void Paint(Window& window) {
  const HWND handle = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(handle, &paint);
  if (dc == nullptr) return;
  const DWORD type = TypeOf(handle);
  const ButtonData& data = DataOf<ButtonData>(window);
  const bool enabled = IsWindowEnabled(handle) != FALSE;
  RECT client{};
  GetClientRect(handle, &client);
  const std::u16string text = TextOf(handle);
  if (type == BS_OWNERDRAW) {
    UINT state = 0;
    if (data.pushed) state |= ODS_SELECTED;
    if (data.focused) state |= ODS_FOCUS;
    OwnerDraw(handle, dc, ODT_BUTTON, 0, state, client, 0);
  } else if (type == BS_GROUPBOX) {
    PaintBackground(handle, dc, WM_CTLCOLORSTATIC);
    // The frame starts 7 pixels down so that its top line runs behind the middle of the 16 pixel
    // caption strip, which is filled afterwards to interrupt the line.
    Outline(dc, RECT{client.left, client.top + 7, client.right, client.bottom}, GetSysColor(COLOR_BTNSHADOW));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // With a client area starting at 0 and text 40 pixels wide the strip spans 8 to 52 and the
    // text starts at 10, leaving 2 pixels free on either side.
    const RECT caption{client.left + 8, client.top, client.left + 12 + extent.cx, client.top + 16};
    FillColour(dc, caption, GetSysColor(COLOR_BTNFACE));
    Label(dc, text, RECT{caption.left + 2, caption.top, caption.right, caption.bottom}, DT_LEFT | DT_SINGLELINE, enabled);
  } else if (IsCheck(type) || IsRadio(type)) {
    PaintBackground(handle, dc, WM_CTLCOLORBTN);
    const int box = 13;
    // Centres the mark: a client height of 20 gives (20 - 13) / 2 = 3, so the box covers rows 3 to
    // 15.
    const int top = (client.bottom - box) / 2;
    const RECT mark{client.left, top, client.left + box, top + box};
    FillColour(dc, mark, GetSysColor(COLOR_WINDOW));
    Outline(dc, mark, GetSysColor(COLOR_WINDOWTEXT));
    if (data.checked == BST_CHECKED)
      FillColour(dc, RECT{mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3}, GetSysColor(COLOR_WINDOWTEXT));
    if (data.checked == BST_INDETERMINATE)
      FillColour(dc, RECT{mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3}, GetSysColor(COLOR_GRAYTEXT));
    Label(dc, text, RECT{mark.right + 4, client.top, client.right, client.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
          enabled);
  } else {
    PaintBackground(handle, dc, WM_CTLCOLORBTN);
    FillColour(dc, client, data.pushed ? GetSysColor(COLOR_BTNSHADOW) : RGB(225, 225, 225));
    Outline(dc, client, type == BS_DEFPUSHBUTTON ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW));
    Label(dc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
  }
  EndPaint(handle, &paint);
}

// The shared pointer keeps the Window object alive for the whole message, even while parent
// notifications run other code.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  ButtonData& data = DataOf<ButtonData>(*window);
  const DWORD type = TypeOf(hwnd);
  switch (message) {
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW || type == BS_PUSHBOX) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return data.checked;
    case BM_SETCHECK:
      // Other button types ignore the message; a value that is neither checked nor indeterminate
      // counts as unchecked.
      if (IsCheck(type) || IsRadio(type))
        SetCheck(*window, wParam == BST_CHECKED || wParam == BST_INDETERMINATE ? static_cast<UINT>(wParam) : BST_UNCHECKED);
      return 0;
    case BM_GETSTATE:
      // The three parts use separate bits: a checked button with the focus gives 1 | 8 = 9.
      return data.checked | (data.pushed ? BST_PUSHED : 0) | (data.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      data.pushed = wParam != FALSE;
      Changed(hwnd);
      return 0;
    case BM_SETSTYLE: {
      const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
      SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | (wParam & BS_TYPEMASK));
      return 0;
    }
    case BM_CLICK:
      if (!TakesInput(hwnd) || type == BS_GROUPBOX) return 0;
      Click(*window);
      return 0;
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      // The focus moves before the press is recorded, so the messages it causes are over by the
      // time pushed is set.
      SetFocus(hwnd);
      data.pushed = true;
      Changed(hwnd);
      return 0;
    case WM_LBUTTONUP:
      // A release counts only after a press that still stands; losing the focus in between cancels
      // it.
      if (!data.pushed) return 0;
      // Cleared before Click, so the button is no longer pushed when the parent handles
      // BN_CLICKED.
      data.pushed = false;
      Changed(hwnd);
      Click(*window);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        data.pushed = true;
        Changed(hwnd);
      }
      return 0;
    case WM_KEYUP:
      // Key repeat merely sets pushed again, so holding the space bar gives one click, on release.
      if (wParam == VK_SPACE && data.pushed) {
        data.pushed = false;
        Changed(hwnd);
        Click(*window);
      }
      return 0;
    case WM_SETFOCUS:
      data.focused = true;
      Changed(hwnd);
      if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      data.focused = false;
      data.pushed = false;
      Changed(hwnd);
      if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_NOTIFY) != 0) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, because Paint fills it itself.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterButtonClass() { RegisterPredefinedClass(u"Button", ButtonProc, 0, 0); }

}  // namespace qvx::user
