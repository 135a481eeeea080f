// The dialog manager's keyboard: Tab and Shift+Tab through the tab stops, arrows inside a group,
// Enter for the default button, Escape for IDCANCEL, and mnemonics ('&' letters).
#include <winuser.h>

#include <algorithm>

#include "base/case_map.h"
#include "user/dialog_box.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)); }

// A control's own visible and enabled styles decide, so a dialog not yet shown has its tab stops.
bool Shown(HWND hwnd) { return (StyleOf(hwnd) & WS_VISIBLE) != 0; }
bool Usable(HWND hwnd) { return Shown(hwnd) && IsWindowEnabled(hwnd); }

// The dialog's controls in tab order, entering children that hold controls of their own
// (WS_EX_CONTROLPARENT: a property sheet's page).
void Collect(HWND parent, std::vector<HWND>* out) {
  const std::shared_ptr<Window> window = FindWindow(parent);
  if (window == nullptr) return;
  std::vector<HWND> children;
  {
    // The lock covers only the copy; the recursion below runs without it and takes it again for
    // each nested parent.
    WindowGuard guard(WindowLock());
    children = window->children;
  }
  for (HWND child : children) {
    // A container is never listed itself. A hidden one drops out with everything inside it, while
    // a hidden plain control is still listed and left for the callers to filter.
    if ((ExStyleOf(child) & WS_EX_CONTROLPARENT) != 0) {
      if (Shown(child)) Collect(child, out);
    } else {
      out->push_back(child);
    }
  }
}

std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> controls;
  Collect(dialog, &controls);
  return controls;
}

// The letter after a single '&', upper-cased; 0 when there is none.
char16_t Mnemonic(const std::u16string& text) {
  // The bound stops before the last unit, so a trailing '&' marks nothing. In "Save && E&xit" the
  // doubled pair is stepped over and the result is 'X'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return base::ToUpperUnit(text[i + 1]);
  }
  return 0;
}

// The control's own answer decides, not its class name, so anything reporting DLGC_STATIC counts
// as a label.
bool IsLabel(HWND control) {
  const LRESULT code = Send(control, WM_GETDLGCODE, 0, 0);
  return (code & DLGC_STATIC) != 0;
}

// Alt+letter (or the letter alone where the focus takes no characters): a label or group box
// moves the focus to the next control after it, a button is pressed.
bool Accelerate(HWND dialog, char16_t letter) {
  const char16_t wanted = base::ToUpperUnit(letter);
  const std::vector<HWND> controls = Controls(dialog);
  const HWND focus = GetFocus();
  const auto start = std::find(controls.begin(), controls.end(), focus);
  // The search starts just after the focus and wraps, so controls sharing a letter take turns:
  // with the focus at index 2 of 5 the order is 3, 4, 0, 1, 2. A focus outside the list starts at
  // 0.
  const size_t first = start == controls.end() ? 0 : static_cast<size_t>(start - controls.begin()) + 1;
  for (size_t step = 0; step < controls.size(); ++step) {
    const size_t at = (first + step) % controls.size();
    const HWND control = controls[at];
    if (!Shown(control) || Mnemonic(TextOf(control)) != wanted) continue;
    // SS_NOPREFIX makes '&' ordinary text, but the same bit means something else in a button's
    // style, so it counts only for a label that is not a group box.
    if ((StyleOf(control) & SS_NOPREFIX) != 0 && IsLabel(control) && (StyleOf(control) & BS_TYPEMASK) != BS_GROUPBOX)
      continue;
    if (IsLabel(control)) {
      // This search does not wrap. A label with no usable control after it still uses up the
      // letter: the result is true and the focus stays put.
      for (size_t next = at + 1; next < controls.size(); ++next) {
        if (!Usable(controls[next]) || IsLabel(controls[next])) continue;
        FocusDialogControl(controls[next]);
        return true;
      }
      return true;
    }
    // A disabled control gives way to the next one with the same letter. Labels were handled
    // above, so a disabled label still passes the focus on.
    if (!IsWindowEnabled(control)) continue;
    const LRESULT code = Send(control, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_BUTTON) != 0) {
      SetFocus(control);
      Send(control, BM_CLICK, 0, 0);
    } else {
      FocusDialogControl(control);
    }
    return true;
  }
  return false;
}

// A focused push button wins over the dialog's default. Otherwise the identifier from DM_GETDEFID
// is used, or IDOK when the dialog names none, and a button with that identifier is looked for.
void PressDefault(HWND dialog, HWND focus, LRESULT focusCode) {
  HWND button = nullptr;
  int id = IDOK;
  if (focus != nullptr && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
    button = focus;
  } else {
    const LRESULT defaultId = Send(dialog, DM_GETDEFID, 0, 0);
    // An answer of MAKELONG(5, DC_HASDEFID) makes the identifier 5; without the DC_HASDEFID mark
    // the low word means nothing and IDOK stays.
    if (HIWORD(defaultId) == DC_HASDEFID) id = LOWORD(defaultId);
    for (HWND control : Controls(dialog))
      if (GetDlgCtrlID(control) == id && (Send(control, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) != 0) button = control;
  }
  if (button != nullptr) {
    // A hidden or disabled default button blocks Enter altogether: there is a beep, and the
    // WM_COMMAND below is not sent.
    if (!Usable(button)) {
      MessageBeep(0);
      return;
    }
    Send(button, BM_CLICK, 0, 0);
    return;
  }
  // With no such button the dialog still hears of Enter, as a click on that identifier with a null
  // control handle.
  Send(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (CheckWindow(hDlg) == nullptr) return nullptr;
  const std::vector<HWND> controls = Controls(hDlg);
  if (controls.empty()) return nullptr;
  const auto found = std::find(controls.begin(), controls.end(), hCtl);
  const auto count = static_cast<long>(controls.size());
  // A control not in the list starts just outside it: going forward, -1 leads to index 0; going
  // back among 4 controls, 0 leads to (0 - 1 + 4) % 4 = 3.
  long at = found == controls.end() ? (bPrevious != FALSE ? 0 : -1) : static_cast<long>(found - controls.begin());
  // The last of the count steps lands on hCtl itself, so a dialog's only tab stop is its own
  // successor.
  for (long step = 0; step < count; ++step) {
    at = bPrevious != FALSE ? (at - 1 + count) % count : (at + 1) % count;
    const HWND candidate = controls[static_cast<size_t>(at)];
    if ((StyleOf(candidate) & WS_TABSTOP) != 0 && Usable(candidate)) return candidate;
  }
  return found == controls.end() ? nullptr : hCtl;
}

// Works on the children of hCtl's own parent, not on the flattened tab order, so a group never
// reaches across a property page's edge.
HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (CheckWindow(hDlg) == nullptr) return nullptr;
  if (hCtl == nullptr) return GetNextDlgTabItem(hDlg, nullptr, bPrevious);
  const HWND parent = GetParent(hCtl);
  const std::shared_ptr<Window> window = FindWindow(parent);
  if (window == nullptr) return nullptr;
  std::vector<HWND> siblings;
  {
    WindowGuard guard(WindowLock());
    siblings = window->children;
  }
  const auto found = std::find(siblings.begin(), siblings.end(), hCtl);
  if (found == siblings.end()) return nullptr;
  // The group runs from the nearest control with WS_GROUP at or before hCtl to the next one.
  auto first = found;
  while (first != siblings.begin() && (StyleOf(*first) & WS_GROUP) == 0) --first;
  // Starting one past hCtl keeps its own WS_GROUP from ending the group. With A and D carrying
  // WS_GROUP in A B C D, the group of B is A B C, and moving forward from C wraps to A.
  auto last = found + 1;
  while (last != siblings.end() && (StyleOf(*last) & WS_GROUP) == 0) ++last;
  const std::vector<HWND> group(first, last);
  const auto count = static_cast<long>(group.size());
  long at = static_cast<long>(std::find(group.begin(), group.end(), hCtl) - group.begin());
  for (long step = 0; step < count; ++step) {
    at = bPrevious != FALSE ? (at - 1 + count) % count : (at + 1) % count;
    if (Usable(group[static_cast<size_t>(at)])) return group[static_cast<size_t>(at)];
  }
  return hCtl;
}

// TRUE means the message is dealt with, dispatching included, so the caller must not dispatch it
// again. FALSE is returned only for bad arguments or a message that belongs to another window.
BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (hDlg == nullptr || lpMsg == nullptr || CheckWindow(hDlg) == nullptr) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsDescendant(hDlg, lpMsg->hwnd)) return FALSE;
  if (!DispatchInput(*lpMsg)) return TRUE;
  // This is the message's target, which may be the dialog itself; the cases below test for that.
  const HWND focus = lpMsg->hwnd;
  switch (lpMsg->message) {
    case WM_KEYDOWN: {
      // The control is given the message itself, so it can claim this one key. A claimed key
      // leaves the switch and is dispatched normally at the end.
      const LRESULT code = Send(focus, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
      if ((code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) != 0) break;
      switch (lpMsg->wParam) {
        case VK_TAB: {
          if ((code & DLGC_WANTTAB) != 0) break;
          // With the dialog itself as target null is passed, so Tab goes to the first stop and
          // Shift+Tab to the last.
          const HWND next = GetNextDlgTabItem(hDlg, focus == hDlg ? nullptr : focus, GetKeyState(VK_SHIFT) < 0);
          if (next != nullptr) FocusDialogControl(next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if ((code & DLGC_WANTARROWS) != 0 || focus == hDlg) break;
          const bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
          const HWND next = GetNextDlgGroupItem(hDlg, focus, back ? TRUE : FALSE);
          if (next != nullptr && next != focus) {
            FocusDialogControl(next);
            // Moving onto an automatic radio button checks it, as a click does.
            if ((GetWindowLongPtrW(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                (Send(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0)
              Send(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN:
          PressDefault(hDlg, focus == hDlg ? nullptr : focus, code);
          return TRUE;
        case VK_ESCAPE: {
          const HWND cancel = GetDlgItem(hDlg, IDCANCEL);
          // A disabled Cancel button swallows Escape, but a dialog with no such button still gets
          // IDCANCEL, with a null handle.
          if (cancel != nullptr && !IsWindowEnabled(cancel)) return TRUE;
          Send(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
          return TRUE;
        }
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      const auto character = static_cast<char16_t>(lpMsg->wParam);
      const LRESULT code = Send(focus, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
      if ((code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) != 0) break;
      // These keys were acted on as WM_KEYDOWN, so their characters are dropped here and do not
      // reach the control.
      if (character == u'\t' || character == u'\r' || character == 27) return TRUE;
      // Space is left out, so it goes on to the focused control and is never taken for a mnemonic.
      if (character > u' ' && Accelerate(hDlg, character)) return TRUE;
      break;
    }
    // No dialog code is asked for here, so Alt+letter works even from a control that wants
    // characters. An unmatched letter beeps and is not dispatched.
    case WM_SYSCHAR:
      if (Accelerate(hDlg, static_cast<char16_t>(lpMsg->wParam))) return TRUE;
      MessageBeep(0);
      return TRUE;
    default:
      break;
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}

}  // extern "C"
