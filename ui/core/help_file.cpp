/*
 * Finds the help file of a printer's driver: it fetches the driver's level 6 record, walks the
 * names of the dependent files and copies out the first that matches. A caller can ask for the
 * size with no buffer, then call again with one.
 */
#include "help_file.h"

#include <winspool.h>

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace panelkit {

namespace {

// An entry is copied into a buffer of this many characters; a longer one is cut to fit.
constexpr size_t kEntryCharacters = MAX_PATH;

bool NamesHelp(std::u16string_view entry) {
  return entry.find(u".chm") != std::u16string_view::npos || entry.find(u".hlp") != std::u16string_view::npos;
}

}  // namespace

bool FindHelpFile(HANDLE printer, WCHAR* buffer, DWORD size, DWORD* needed) {
  if (printer == nullptr || needed == nullptr) return false;
  DWORD infoSize = 0;
  GetPrinterDriverW(printer, nullptr, 6, nullptr, 0, &infoSize);
  if (infoSize == 0) {
    *needed = 0;
    return false;
  }
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[infoSize]);
  if (info == nullptr || !GetPrinterDriverW(printer, nullptr, 6, info.get(), infoSize, &infoSize)) return false;
  const WCHAR* entry = reinterpret_cast<const DRIVER_INFO_6W*>(info.get())->pDependentFiles;
  if (entry == nullptr) return false;
  // The names form one block of terminated strings closed by an empty one, so each step skips a
  // name and its terminator.
  for (; *entry != 0; entry += std::char_traits<WCHAR>::length(entry) + 1) {
    WCHAR path[kEntryCharacters];
    const size_t length = std::min(std::char_traits<WCHAR>::length(entry), kEntryCharacters - 1);
    std::memcpy(path, entry, length * sizeof(WCHAR));
    path[length] = 0;
    if (!NamesHelp(std::u16string_view(path, length))) continue;
    // Bytes, not characters: a path of 10 characters takes (10 + 1) * 2 = 22.
    const DWORD bytes = static_cast<DWORD>((length + 1) * sizeof(WCHAR));
    if (buffer != nullptr) {
      // A buffer that is too small gets nothing, rather than a cut path.
      if (size < bytes) return false;
      std::memcpy(buffer, path, bytes);
    }
    *needed = bytes;
    return true;
  }
  return false;
}

}  // namespace panelkit
