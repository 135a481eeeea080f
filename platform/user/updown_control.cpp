// The up-down class: a range and position, a buddy window that shows the position, and
// UDN_DELTAPOS before every step a person takes.
#include <commctrl.h>
#include <wingdi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

// The up arrow moves towards high and the down arrow towards low, so low may be the larger number;
// code that needs an ordered pair takes min and max first.
struct UpDownData : ControlData {
  int low = 100;  // the platform's default range runs from 100 down to 0
  int high = 0;
  int position = 0;
  HWND buddy = nullptr;
  int base = 10;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

int Clamp(const UpDownData& data, int value) {
  return std::clamp(value, std::min(data.low, data.high), std::max(data.low, data.high));
}

void ShowInBuddy(HWND hwnd, const UpDownData& data) {
  if (data.buddy == nullptr || (StyleOf(hwnd) & UDS_SETBUDDYINT) == 0) return;
  std::u16string text;
  if (data.base == 16) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(data.position));
    text.assign(buffer, buffer + strlen(buffer));
  } else {
    const std::string digits = std::to_string(data.position);
    std::string grouped;
    // Thousands are grouped unless UDS_NOTHOUSANDS.
    const bool group = (StyleOf(hwnd) & UDS_NOTHOUSANDS) == 0;
    const size_t sign = digits[0] == '-' ? 1 : 0;
    for (size_t i = 0; i < digits.size(); ++i) {
      // A comma goes before a digit when the digits left, itself included, are a multiple of
      // three: -1234567 becomes -1,234,567. Testing i against sign keeps a comma from coming
      // before the first digit, where -123456 would otherwise begin with "-,".
      if (group && i > sign && (digits.size() - i) % 3 == 0) grouped.push_back(',');
      grouped.push_back(digits[i]);
    }
    text.assign(grouped.begin(), grouped.end());
  }
  SetWindowTextW(data.buddy, text.c_str());
}

// The buddy's text as a number; false when it is not one.
bool ReadBuddy(const UpDownData& data, int* value) {
  if (data.buddy == nullptr) return false;
  // The result is written only on success, so a caller can preset it with a fallback, as Step does
  // with the stored position. Commas are dropped wherever they stand, so 1,234 reads as 1234.
  std::u16string text = TextOf(data.buddy);
  std::erase(text, u',');
  if (text.empty()) return false;
  size_t at = 0;
  bool negative = false;
  if (text[0] == u'-') {
    negative = true;
    at = 1;
  }
  long long number = 0;
  if (at == text.size()) return false;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return false;
    number = number * 10 + (text[at] - u'0');
    if (number > 0x7FFFFFFF) return false;
  }
  *value = static_cast<int>(negative ? -number : number);
  return true;
}

// Makes buddy the control's partner, or lets go of the present one when it is null, and with an
// alignment style cuts a strip off the buddy's side for the control. ShowInBuddy comes last, so
// that with UDS_SETBUDDYINT the new buddy shows the position at once.
void Attach(HWND hwnd, UpDownData& data, HWND buddy) {
  data.buddy = buddy;
  if (buddy == nullptr) return;
  const DWORD style = StyleOf(hwnd);
  if ((style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0) {
    RECT area{};
    GetWindowRect(buddy, &area);
    const HWND parent = GetParent(hwnd);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child within its
    // parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
    RECT own{};
    GetClientRect(hwnd, &own);
    const int width = std::max<int>(own.right, 16);
    if ((style & UDS_ALIGNRIGHT) != 0) {
      // A buddy from 10 to 110 and a width of 16 give a buddy from 10 to 94 and the control from
      // 94 to 110, so the pair covers the buddy's former area.
      MoveWindow(buddy, area.left, area.top, area.right - area.left - width, area.bottom - area.top, TRUE);
      MoveWindow(hwnd, area.right - width, area.top, width, area.bottom - area.top, TRUE);
    } else {
      MoveWindow(buddy, area.left + width, area.top, area.right - area.left - width, area.bottom - area.top, TRUE);
      MoveWindow(hwnd, area.left, area.top, width, area.bottom - area.top, TRUE);
    }
  }
  ShowInBuddy(hwnd, data);
}

// One step (delta +1 up, -1 down) or a jump to a position, as a person takes it.
void Step(Window& window, int delta) {
  const HWND hwnd = window.handle;
  UpDownData& data = DataOf<UpDownData>(window);
  int current = data.position;
  // A number typed into the buddy is the starting point; if the text cannot be read, current keeps
  // the stored position.
  if ((StyleOf(hwnd) & UDS_SETBUDDYINT) != 0) ReadBuddy(data, &current);
  const int direction = data.low <= data.high ? 1 : -1;
  NMUPDOWN change{};
  change.iPos = current;
  // With the default range of 100 down to 0 the direction is -1, so the up arrow moves towards
  // high, from 50 to 49.
  change.iDelta = delta * direction;
  // The parent can refuse the step with a nonzero answer or change iDelta. Nothing has been stored
  // yet, so a refusal leaves the control as it was, and the sum below uses the delta the parent
  // left.
  if (NotifyParent(hwnd, &change.hdr, UDN_DELTAPOS) != 0) return;
  int next = current + change.iDelta;
  const int lowest = std::min(data.low, data.high);
  const int highest = std::max(data.low, data.high);
  if ((StyleOf(hwnd) & UDS_WRAP) != 0) {
    // With a range of 0 to 10, a step up from 10 gives 11 and wraps to 0, and a step down from 0
    // gives -1 and wraps to 10. Without UDS_WRAP the clamp below holds the position at the end.
    if (next > highest) next = lowest;
    if (next < lowest) next = highest;
  }
  next = std::clamp(next, lowest, highest);
  data.position = next;
  ShowInBuddy(hwnd, data);
  Changed(hwnd);
  const UINT scroll = (StyleOf(hwnd) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
  if (const HWND parent = GetParent(hwnd)) {
    Send(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd));
    Send(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd));
  }
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  // The border between the two arrows; WM_LBUTTONDOWN divides the client area at the same height,
  // so the two must change together.
  const int middle = client.bottom / 2;
  FillColour(dc, client, RGB(225, 225, 225));
  Outline(dc, RECT{0, 0, client.right, middle}, GetSysColor(COLOR_BTNSHADOW));
  Outline(dc, RECT{0, middle, client.right, client.bottom}, GetSysColor(COLOR_BTNSHADOW));
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  Label(dc, u"\u25B2", RECT{0, 0, client.right, middle}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
  Label(dc, u"\u25BC", RECT{0, middle, client.right, client.bottom}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  UpDownData& data = DataOf<UpDownData>(*window);
  switch (message) {
    case WM_CREATE:
      if ((StyleOf(hwnd) & UDS_AUTOBUDDY) != 0) Attach(hwnd, data, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      // The upper end is in the low word here, the reverse of TBM_SETRANGE: MAKELONG(10, 0) sets 0
      // to 10. The casts to short keep negative ends.
      data.high = static_cast<short>(LOWORD(lParam));
      data.low = static_cast<short>(HIWORD(lParam));
      data.position = Clamp(data, data.position);
      Changed(hwnd);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(data.high), static_cast<WORD>(data.low));
    case UDM_SETRANGE32:
      data.low = static_cast<int>(wParam);
      data.high = static_cast<int>(lParam);
      data.position = Clamp(data, data.position);
      Changed(hwnd);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = data.low;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = data.high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = data.position;
      data.position = Clamp(data, message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
      ShowInBuddy(hwnd, data);
      Changed(hwnd);
      return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      int value = data.position;
      bool failed = false;
      if ((StyleOf(hwnd) & UDS_SETBUDDYINT) != 0 && data.buddy != nullptr) {
        // Typed text that is no number or lies outside the range counts as a failure: with 0 to
        // 100 and "250" typed, the stored position stays and is returned with the error mark, in
        // the high word or through lParam.
        failed = !ReadBuddy(data, &value) || value != Clamp(data, value);
        if (!failed) data.position = value;
      }
      if (message == UDM_GETPOS32) {
        if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = failed ? TRUE : FALSE;
        return data.position;
      }
      return MAKELONG(static_cast<WORD>(data.position), failed ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      const HWND previous = data.buddy;
      Attach(hwnd, data, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(data.buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int previous = data.base;
      data.base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, data);
      return previous;
    }
    case UDM_GETBASE:
      return data.base;
    case UDM_SETACCEL:
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_RIGHT) Step(*window, 1);
      if (wParam == VK_DOWN || wParam == VK_LEFT) Step(*window, -1);
      return 0;
    case WM_LBUTTONDOWN: {
      RECT client{};
      GetClientRect(hwnd, &client);
      Step(*window, GET_Y_LPARAM(lParam) < client.bottom / 2 ? 1 : -1);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterUpDownClass() { RegisterPredefinedClass(UPDOWN_CLASSW, UpDownProc, 0, 0); }

void UpDownRange(HWND hwnd, int* low, int* high, int* position) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  const UpDownData& data = DataOf<UpDownData>(*window);
  *low = data.low;
  *high = data.high;
  *position = data.position;
}

// Steps one at a time until the clamped target is reached. It stops early when a step changes
// nothing, as when the parent refuses it, and the guard ends the loop if a parent keeps altering
// iDelta so that the target is passed over.
void ChooseUpDownPosition(HWND hwnd, int position) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  UpDownData& data = DataOf<UpDownData>(*window);
  // A person reaches a position one click at a time; each click asks the parent first.
  for (int guard = 0; guard < 100000 && data.position != Clamp(data, position); ++guard) {
    const int before = data.position;
    // In a reversed range the up arrow lowers the position, so the two tests are compared: with
    // 100 down to 0, going from 30 to 40 gives true against false and takes the down arrow, which
    // adds 1.
    const bool up = (position > data.position) == (data.low <= data.high);
    Step(*window, up ? 1 : -1);
    if (data.position == before) break;
  }
}

// Up and down arrows in a buddy of an up-down control with UDS_ARROWKEYS step the control.
void UpDownBuddyKey(HWND buddy, UINT key) {
  const HWND parent = GetParent(buddy);
  if (parent == nullptr) return;
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    const std::shared_ptr<Window> window = FindWindow(sibling);
    // The window procedure identifies an up-down control. This test comes before DataOf, which
    // must not read another class's data as UpDownData.
    if (window == nullptr || window->windowClass->proc != UpDownProc) continue;
    if (DataOf<UpDownData>(*window).buddy != buddy || (StyleOf(sibling) & UDS_ARROWKEYS) == 0) continue;
    Step(*window, key == VK_UP ? 1 : -1);
    return;
  }
}

}  // namespace qvx::user
