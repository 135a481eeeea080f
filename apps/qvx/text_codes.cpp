/*
 * Converts between code-page bytes and UTF-16 with the Windows converters. Each conversion calls
 * the converter twice over the same input, first for the length and then to fill a string of
 * exactly that size. The functions that take bytes share Decode and differ only in the code page
 * and flags they pass.
 */
#include "text_codes.h"

#include <winbase.h>
#include <winnls.h>

#include <climits>

namespace qvx {
namespace {

std::u16string Decode(UINT codePage, DWORD flags, std::string_view text, bool* valid) {
  *valid = true;
  if (text.empty()) return {};
  if (text.size() > INT_MAX) {
    *valid = false;
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (units <= 0) {
    *valid = false;
    return {};
  }
  std::u16string wide(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), units);
  return wide;
}

}  // namespace

std::u16string FromUtf8(std::string_view text) {
  bool valid = true;
  return Decode(CP_UTF8, 0, text, &valid);
}

std::string ToUtf8(std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

bool IsUtf8(std::string_view text) {
  bool valid = true;
  // With this flag the sizing call returns 0 for ill-formed bytes, which clears valid; empty text
  // counts as valid.
  Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text, &valid);
  return valid;
}

std::u16string FromAnsi(std::string_view text) {
  bool valid = true;
  return Decode(CP_ACP, 0, text, &valid);
}

}  // namespace qvx
