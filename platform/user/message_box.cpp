// MessageBoxW: a modal dialog with the text, an icon and the buttons of its type, built in
// memory; and MessageBeep.
#include <winerror.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "user/dialog_box.h"
#include "user/dialog_template.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

// Atomic because MessageBeep may run on several threads at once while Beeps reads the count.
std::atomic<int> beeps{0};

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;

struct Choice {
  int id;
  const char16_t* text;
};

// Maps the button bits of the type to buttons, left to right. The result is never empty, since
// unknown types fall back to OK alone; BoxProc relies on that when it computes size() - 1.
std::vector<Choice> ChoicesOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default: return {{IDOK, u"OK"}};
  }
}

// The string becomes the text of the SS_ICON static. Null means no icon, and MessageBoxW then also
// reserves no width for one.
const char16_t* IconName(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return u"Error";
    case MB_ICONQUESTION: return u"Question";
    case MB_ICONEXCLAMATION: return u"Warning";
    case MB_ICONASTERISK: return u"Information";
    default: return nullptr;
  }
}

// Lives on MessageBoxW's stack. The dialog keeps only a pointer to it, which stays valid because
// MessageBoxW does not return before RunModal does.
struct BoxParameters {
  UINT type;
  HWND owner;
  std::vector<Choice> choices;
};

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto* box = reinterpret_cast<const BoxParameters*>(lParam);
      // The MB_DEFBUTTON bits count buttons from 0 in the third hex digit: MB_DEFBUTTON3 is 0x200,
      // giving 2. In a Yes/No box min(2, 1) picks No, so a number past the end selects the last
      // button.
      const size_t preferred = ((box->type & MB_DEFMASK) >> 8);
      const Choice& chosen = box->choices[std::min(preferred, box->choices.size() - 1)];
      SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(chosen.id), 0);
      SetFocus(GetDlgItem(dialog, chosen.id));
      // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
      // focus to the first tab stop.
      return FALSE;
    }
    case WM_COMMAND: {
      const auto* box = reinterpret_cast<const BoxParameters*>(GetWindowLongPtrW(dialog, DWLP_USER));
      const int id = LOWORD(wParam);
      // Help leaves the box open. The owner, if there is one, gets WM_HELP synchronously, so the
      // HELPINFO on the stack outlives its use.
      if (id == IDHELP) {
        if (box->owner != nullptr) {
          HELPINFO help{};
          SendMessageW(box->owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        }
        return TRUE;
      }
      const bool offered = std::any_of(box->choices.begin(), box->choices.end(), [&](const Choice& c) { return c.id == id; });
      // Escape and the close box mean Cancel, or OK when OK is the only button.
      if (id == IDCANCEL && !offered) {
        // In a Yes/No box neither condition holds, so Escape is swallowed and the box stays until
        // a button is chosen.
        if (box->choices.size() == 1 && box->choices[0].id == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (offered) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Builds one control of the in-memory template. Position and size are in dialog units, and the
// class is given by name.
DialogItemTemplate Item(DWORD style, short x, short y, short cx, short cy, DWORD id, const char16_t* className,
                        const std::u16string& text) {
  DialogItemTemplate item;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.id = id;
  item.windowClass.name = className;
  item.text.name = text;
  return item;
}

}  // namespace

int Beeps() { return beeps; }

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  if (hWnd != nullptr && CheckWindow(hWnd) == nullptr) return 0;
  // The value of RootOf, not hWnd itself, is the dialog's owner, the window passed to RunModal and
  // the target of WM_HELP.
  BoxParameters box{uType, hWnd != nullptr ? RootOf(hWnd) : nullptr, ChoicesOf(uType)};
  if ((uType & MB_HELP) != 0) box.choices.push_back({IDHELP, u"Help"});

  const std::u16string text = lpText != nullptr ? lpText : u"";
  // Dialog units of the platform's font: about 4 per character across, 8 per line.
  size_t longest = 0;
  size_t lines = 1;
  size_t run = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      ++lines;
      run = 0;
      continue;
    }
    longest = std::max(longest, ++run);
  }
  const auto buttons = static_cast<short>(box.choices.size());
  const short buttonWidth = 50;
  // 28 is the icon's 21 units plus a gap of 7 before the text.
  const short iconWidth = IconName(uType) != nullptr ? 28 : 0;
  // Clamped as size_t before narrowing, so a very long text cannot overflow short. A longest line
  // of 20 characters gives 20 * 4 + 8 = 88 units.
  const short textWidth = static_cast<short>(std::clamp<size_t>(longest * 4 + 8, 60, 280));
  const short textHeight = static_cast<short>(std::min<size_t>(lines * 10 + 4, 200));
  // Wide enough for the text row and for the button row, whichever is larger. OK and Cancel under
  // a short text: max(0 + 60 + 14, 2 * 56 + 8) = 120.
  const short width = static_cast<short>(std::max<int>(iconWidth + textWidth + 14, buttons * (buttonWidth + 6) + 8));
  const short height = static_cast<short>(std::max<int>(textHeight, iconWidth) + 38);

  DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.cx = width;
  dialog.cy = height;
  dialog.caption = lpCaption != nullptr ? lpCaption : u"Error";
  if (const char16_t* icon = IconName(uType))
    dialog.items.push_back(Item(SS_ICON, 7, 7, 21, 20, kIconId, u"Static", icon));
  // SS_NOPREFIX shows an ampersand in the message as it is instead of underlining the next letter.
  dialog.items.push_back(Item(SS_LEFT | SS_NOPREFIX, static_cast<short>(7 + iconWidth), 7, textWidth, textHeight,
                              kTextId, u"Static", text));
  // Right-aligns the row: width 120 with two buttons starts at 120 - 112 = 8, and the second
  // button is at 64.
  short x = static_cast<short>(width - buttons * (buttonWidth + 6));
  for (const Choice& choice : box.choices) {
    // Only the first button still has x at the starting value, so it alone gets WS_GROUP and the
    // buttons form one group for the arrow keys.
    dialog.items.push_back(Item(BS_PUSHBUTTON | WS_TABSTOP | (x == width - buttons * (buttonWidth + 6) ? WS_GROUP : 0), x,
                                static_cast<short>(height - 21), buttonWidth, 14, static_cast<DWORD>(choice.id), u"Button",
                                choice.text));
    x = static_cast<short>(x + buttonWidth + 6);
  }
  // The address of box arrives as lParam of WM_INITDIALOG, where BoxProc stores it for later
  // commands.
  const HWND handle = CreateDialogFromTemplate(nullptr, dialog, box.owner, BoxProc, reinterpret_cast<LPARAM>(&box));
  if (handle == nullptr) return 0;
  MessageBeep(uType & MB_ICONMASK);
  return static_cast<int>(RunModal(handle, box.owner));
}

BOOL WINAPI MessageBeep(UINT /*uType*/) {
  // No sound device is driven; the beep is counted so a refusal can be observed.
  ++qvx::user::beeps;
  return TRUE;
}

}  // extern "C"
