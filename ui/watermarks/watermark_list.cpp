/*
 * Copies the value names of a driver's watermarks key into a list box and reads single entries
 * back. Each value name is taken as a watermark's name; its data is not read. Both directions use
 * the same capacity, so a name added here can also be fetched.
 */
#include "watermark_list.h"

#include <wingdi.h>
#include <winreg.h>
#include <winuser.h>

#include <algorithm>

#include "driver_settings_key.h"

namespace panelkit {

int WatermarkNameExtent(HWND list, size_t length) {
  const HDC dc = GetDC(list);
  if (dc == nullptr) return 0;
  TEXTMETRICW metrics{};
  const bool measured = GetTextMetricsW(dc, &metrics) != FALSE;
  ReleaseDC(list, dc);
  return measured ? static_cast<int>(length) * metrics.tmMaxCharWidth : 0;
}

bool FillWatermarkList(HANDLE printer, HWND list) {
  if (list == nullptr) return false;
  HKEY key = OpenWatermarksKeyForRead(printer);
  if (key == nullptr) return false;
  DWORD index = 0;
  DWORD longest = 0;
  LONG status = ERROR_SUCCESS;
  for (;; ++index) {
    WCHAR name[kWatermarkNameCapacity];
    // Reset on each pass, because the call overwrites it with the length of the name found.
    DWORD length = kWatermarkNameCapacity;
    status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) break;
    // A name too long for the buffer comes back cut short, terminated within it.
    name[kWatermarkNameCapacity - 1] = 0;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    longest = std::max(longest, static_cast<DWORD>(std::char_traits<char16_t>::length(name)));
  }
  RegCloseKey(key);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(WatermarkNameExtent(list, longest)), 0);
  // A failure on the very first entry counts as an empty library.
  return status == ERROR_NO_MORE_ITEMS || index == 0;
}

std::u16string WatermarkNameAt(HWND list, LRESULT index) {
  if (index < 0) return {};
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXT takes no buffer size, so the length is checked before the text is copied. The error
  // result is negative and ends here too.
  if (length < 0 || length >= kWatermarkNameCapacity) return {};
  WCHAR text[kWatermarkNameCapacity];
  if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) == LB_ERR) return {};
  return text;
}

}  // namespace panelkit
