// The helpers that reach a dialog's controls by identifier: text, numbers, check states.
#include <winerror.h>
#include <winuser.h>

#include <string>

#include "user/message_queue.h"
#include "user/window.h"

using namespace qvx::user;

extern "C" {

// Only direct children are searched, in child-list order, so the first match wins when two
// controls share an identifier.
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  const std::shared_ptr<Window> dialog = CheckWindow(hDlg);
  if (dialog == nullptr) return nullptr;
  // The list is copied so that the loop walks a snapshot without holding the lock; a child gone by
  // its turn is found null by FindWindow and passed over.
  std::vector<HWND> children;
  {
    WindowGuard guard(WindowLock());
    children = dialog->children;
  }
  for (HWND child : children)
    if (const std::shared_ptr<Window> window = FindWindow(child); window != nullptr && !window->destroying) {
      WindowGuard guard(WindowLock());
      if (static_cast<int>(window->id) == nIDDlgItem) return child;
    }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control != nullptr ? Send(control, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  const HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control != nullptr ? SetWindowTextW(control, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  // Emptied before the lookup, so a missing control leaves the caller an empty string and not the
  // buffer's old contents.
  if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
  const HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control != nullptr ? static_cast<UINT>(GetWindowTextW(control, lpString, cchMax)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The same bits give different text: 0xFFFFFFFF is written as "-1" when signed and as
  // "4294967295" when not.
  const std::string digits = bSigned != FALSE ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

// Blanks, then an optional '-' (signed only), then digits and nothing else; anything else or a
// value out of range is no number.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated != nullptr) *lpTranslated = FALSE;
  const HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (control == nullptr) return 0;
  // One unit more than the length makes room for the terminator; the resize to the copied count
  // then cuts it off again.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (bSigned != FALSE && at < text.size() && text[at] == u'-') {
    negative = true;
    ++at;
  }
  // Empty text, blanks alone or a lone '-' end here. The 0 returned looks like a real zero, so
  // only lpTranslated tells them apart.
  if (at == text.size()) return 0;
  unsigned long long value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < u'0' || text[at] > u'9') return 0;
    value = value * 10 + static_cast<unsigned>(text[at] - u'0');
    // Tested after each digit, so the next multiplication starts from at most 0xFFFFFFFF and
    // cannot overflow 64 bits.
    if (value > 0xFFFFFFFFull) return 0;
  }
  // The negative side reaches one further: signed "-2147483648" is accepted, signed "2147483648"
  // is not.
  if (bSigned != FALSE && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (lpTranslated != nullptr) *lpTranslated = TRUE;
  // Negated in 64 bits and then cut to 32, so "-5" returns 0xFFFFFFFB, which the caller casts back
  // to int.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  const HWND control = GetDlgItem(hDlg, nIDButton);
  if (control == nullptr) return FALSE;
  Send(control, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  const HWND control = GetDlgItem(hDlg, nIDButton);
  return control != nullptr ? static_cast<UINT>(Send(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (CheckWindow(hDlg) == nullptr) return FALSE;
  // Identifiers without a control are skipped. When nIDCheckButton lies outside the range, the
  // whole range ends up unchecked.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (const HWND control = GetDlgItem(hDlg, id))
      Send(control, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

}  // extern "C"
