// The edit class: single and multi-line text, read-only, digits only, masked, a length limit,
// the selection, and the EN_* notifications.
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/text_field.h"
#include "user/window.h"

namespace qvx::user {

// Key passes the up and down arrows here with the edit's own handle, so they do not move the
// caret.
void UpDownBuddyKey(HWND buddy, UINT key);

namespace {

constexpr size_t kDefaultLimit = 30000;

// What an edit box keeps besides its text, which lives in Window::text. The selection in `field`
// is a pair of offsets into that text, so code that replaces the text has to bring the selection
// back within it.
struct EditData : ControlData {
  TextField field{0, 0, kDefaultLimit};
  bool modified = false;
  char16_t passwordChar = 0x25CF;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Stores the text under the window lock, then leaves the inner scope before calling out. The
// notifications run the parent's code, which may read or set this text again, and this function's
// lock must not be held then. EN_UPDATE goes before EN_CHANGE.
void SetText(Window& window, std::u16string text, bool notify) {
  {
    WindowGuard guard(WindowLock());
    window.text = std::move(text);
  }
  Changed(window.handle);
  if (notify) {
    NotifyParent(window.handle, EN_UPDATE);
    NotifyParent(window.handle, EN_CHANGE);
  }
}

// Replaces the selection with `inserted` as typing or EM_REPLACESEL does, within the limit.
bool Replace(Window& window, std::u16string inserted) {
  EditData& data = DataOf<EditData>(window);
  std::u16string text = TextOf(window.handle);
  const Replaced replaced = ReplaceSelection(data.field, text, std::move(inserted));
  // Every outcome but kDone reports EN_MAXTEXT, yet only kRefused stops here. Any other outcome
  // still stores what ReplaceSelection left in the local copy and marks the box as modified.
  if (replaced != Replaced::kDone) NotifyParent(window.handle, EN_MAXTEXT);
  if (replaced == Replaced::kRefused) return false;
  data.modified = true;
  SetText(window, std::move(text), true);
  return true;
}

void Type(Window& window, char16_t character) {
  const HWND hwnd = window.handle;
  const DWORD style = StyleOf(hwnd);
  EditData& data = DataOf<EditData>(window);
  // Tested first, so a read-only box beeps for every character, Backspace and Enter included.
  if ((style & ES_READONLY) != 0) {
    MessageBeep(0);
    return;
  }
  // Character 8 is Backspace. Deleting is a replacement with nothing: WidenForDeletion adjusts the
  // selection first, told false here and true for the Delete key, and Replace then removes it.
  if (character == 8) {
    WidenForDeletion(data.field, false, TextOf(hwnd).size());
    Replace(window, u"");
    return;
  }
  if (character == u'\r') {
    // Enter is stored as a CR LF pair, whose LF is what EM_GETLINECOUNT counts. A single-line box
    // swallows it without a beep.
    if ((style & ES_MULTILINE) != 0) Replace(window, u"\r\n");
    return;
  }
  if (character < 0x20 && character != u'\t') return;
  if (character == u'\t' && (style & ES_MULTILINE) == 0) return;
  // ES_NUMBER limits typing alone: WM_SETTEXT and EM_REPLACESEL do not pass through Type and may
  // still put in other characters.
  if ((style & ES_NUMBER) != 0 && (character < u'0' || character > u'9')) {
    MessageBeep(0);
    return;
  }
  // Only the letters a to z and A to Z change case, 32 apart: 'a' (97) becomes 'A' (65). Other
  // letters stay as typed.
  if ((style & ES_UPPERCASE) != 0 && character >= u'a' && character <= u'z') character = static_cast<char16_t>(character - 32);
  if ((style & ES_LOWERCASE) != 0 && character >= u'A' && character <= u'Z') character = static_cast<char16_t>(character + 32);
  if (!Replace(window, std::u16string(1, character))) MessageBeep(0);
}

void Key(Window& window, UINT key) {
  EditData& data = DataOf<EditData>(window);
  const size_t length = TextOf(window.handle).size();
  switch (key) {
    case VK_DELETE:
      if ((StyleOf(window.handle) & ES_READONLY) != 0) return;
      WidenForDeletion(data.field, true, length);
      Replace(window, u"");
      return;
    case VK_UP:
    case VK_DOWN:
      UpDownBuddyKey(window.handle, key);
      return;
    default:
      // GetKeyState returns a negative number while the key is down, because its high bit is then
      // set. A key that MoveCaret answers with false causes no Changed call.
      if (data.field.MoveCaret(key, GetKeyState(VK_SHIFT) < 0, length)) Changed(window.handle);
  }
}

void Paint(Window& window) {
  const HWND hwnd = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  const DWORD style = StyleOf(hwnd);
  const bool readOnly = (style & ES_READONLY) != 0;
  PaintBackground(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT client{};
  GetClientRect(hwnd, &client);
  std::u16string text = TextOf(hwnd);
  const EditData& data = DataOf<EditData>(window);
  // Masks the local copy only, one mask character per UTF-16 unit; the stored text stays readable
  // to TextOf.
  if ((style & ES_PASSWORD) != 0) text.assign(text.size(), data.passwordChar);
  // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top.
  // DT_NOPREFIX draws an '&' as itself instead of an underline.
  UINT format = DT_NOPREFIX | ((style & ES_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  if ((style & ES_CENTER) != 0) format |= DT_CENTER;
  if ((style & ES_RIGHT) != 0) format |= DT_RIGHT;
  Label(dc, text, RECT{client.left + 2, client.top + 1, client.right - 2, client.bottom - 1}, format,
        IsWindowEnabled(hwnd) != FALSE);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The shared pointer keeps the Window object alive until the handler returns, even if a
  // notification sent on the way destroys the window.
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  EditData& data = DataOf<EditData>(*window);
  const size_t length = TextOf(hwnd).size();
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const auto* pending = reinterpret_cast<const MSG*>(lParam);
      // The dialog asks with the message it is about to handle, or with null. Enter is claimed
      // only when both styles are set; otherwise the dialog keeps it for its default button.
      if (pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN &&
          (StyleOf(hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_CHAR:
      Type(*window, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      Key(*window, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string value = text != nullptr ? text : u"";
      if (value.size() > data.field.limit) value.resize(data.field.limit);
      // The old offsets could lie beyond a shorter new text, so the selection goes back to 0
      // before SetText notifies the parent, which may ask for it.
      data.field.start = data.field.end = 0;
      data.modified = false;
      SetText(*window, std::move(value), true);
      return TRUE;
    }
    case EM_GETSEL: {
      const size_t from = data.field.From();
      const size_t to = data.field.To();
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
      // The result has 16 bits for each end, so both are capped at 65535. A selection from 5 to
      // 70000 returns 5 and 65535, while the two DWORDs receive the full values.
      return MAKELRESULT(std::min<size_t>(from, 0xFFFF), std::min<size_t>(to, 0xFFFF));
    }
    case EM_SETSEL:
      data.field.Select(static_cast<int>(wParam), static_cast<int>(lParam), length);
      Changed(hwnd);
      return 0;
    // Unlike typing, this does not test ES_READONLY, so a program can change a box that a person
    // cannot.
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      Replace(*window, text != nullptr ? text : u"");
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer than a new limit is not cut here.
      data.field.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(data.field.limit);
    case EM_GETMODIFY:
      return data.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      data.modified = wParam != FALSE;
      return 0;
    case EM_SETREADONLY: {
      const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam != FALSE ? style | ES_READONLY : style & ~static_cast<LONG_PTR>(ES_READONLY));
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      data.passwordChar = static_cast<char16_t>(wParam);
      const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam != 0 ? style | ES_PASSWORD : style & ~static_cast<LONG_PTR>(ES_PASSWORD));
      return 0;
    }
    case EM_GETLINECOUNT: {
      const std::u16string text = TextOf(hwnd);
      // Counts line feeds, not the lines that DT_WORDBREAK makes when painting: "a\r\nb" gives 2
      // and an empty box gives 1.
      return 1 + std::count(text.begin(), text.end(), u'\n');
    }
    case WM_SETFOCUS:
      Changed(hwnd);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Changed(hwnd);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, since Paint fills it itself.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterEditClass() { RegisterPredefinedClass(u"Edit", EditProc, 0, 0); }

}  // namespace qvx::user
