/*
 * Checks a proposed profile name against a fixed sequence of rules and shows the message for the
 * one that failed. CheckProfileName returns a string identifier, which ShowProfileError has
 * ProfileMessageText turn into the finished text. The reserved names come from the string table,
 * both for the test and for the message.
 */
#include "profile_name_rules.h"

#include <winbase.h>
#include <winuser.h>

#include <iterator>

#include "dialog_items.h"
#include "panelkit_ids.h"
#include "profile_items.h"
#include "profile_store.h"

namespace panelkit {

namespace {

constexpr int kMessageCharacters = 1024;

bool IsReserved(const WCHAR* name) {
  for (const UINT id : {IDS_PROFILE_FACTORY_DEFAULTS, IDS_PROFILE_UNKNOWN}) {
    WCHAR reserved[kProfileNameCharacters];
    // Letter case is ignored, and a reserved name whose text cannot be loaded refuses nothing.
    if (LoadText(id, reserved, kProfileNameCharacters) && lstrcmpiW(name, reserved) == 0) return true;
  }
  return false;
}

// A backslash would split the name into nested keys when OpenProfileKey appends it to the registry
// path.
bool HasPathCharacters(const WCHAR* name) {
  for (const WCHAR* at = name; *at != 0; ++at)
    if (*at == u'.' || *at == u'/' || *at == u'\\') return true;
  return false;
}

}  // namespace

std::optional<UINT> CheckProfileName(const WCHAR* name, HANDLE printer) {
  const int length = lstrlenW(name);
  // The length test keeps an empty name from reading before its first character; such a name
  // passes this rule.
  if (length > 0 && name[length - 1] == u' ') return IDS_ERROR_PROFILE_TRAILING_SPACE;
  if (IsReserved(name)) return IDS_ERROR_PROFILE_RESERVED;
  if (HasPathCharacters(name)) return IDS_ERROR_PROFILE_CHARACTERS;
  // The registry is searched only after the tests on the text alone have passed. A profile's own
  // name counts as taken too, so "Draft" cannot become "draft".
  if (!ProfileNameFree(name, printer)) return IDS_ERROR_PROFILE_NAME_TAKEN;
  return std::nullopt;
}

bool ProfileMessageText(UINT message, const WCHAR* name, WCHAR* text, int characters) {
  WCHAR format[kMessageCharacters];
  if (!LoadText(message, format, kMessageCharacters)) return false;
  if (message == IDS_ERROR_PROFILE_RESERVED) {
    // Formatted like the taken-name message, with both reserved names; it holds no placeholder.
    WCHAR factory[kProfileNameCharacters] = {};
    WCHAR unknown[kProfileNameCharacters] = {};
    LoadText(IDS_PROFILE_FACTORY_DEFAULTS, factory, kProfileNameCharacters);
    LoadText(IDS_PROFILE_UNKNOWN, unknown, kProfileNameCharacters);
    wsprintfW(text, format, factory, unknown);
    return true;
  }
  // Counts the placeholder as well, so the sum is never too small: a format of 30 characters and a
  // name of 10 need room for at least 41.
  if (lstrlenW(format) + (name != nullptr ? lstrlenW(name) : 0) >= characters) return false;
  wsprintfW(text, format, name != nullptr ? name : u"");
  return true;
}

void ShowProfileError(HWND owner, UINT message, const WCHAR* name, UINT caption) {
  WCHAR text[kMessageCharacters + kProfileNameCharacters * 4];
  WCHAR title[kProfileNameCharacters] = {};
  if (!ProfileMessageText(message, name, text, static_cast<int>(std::size(text)))) return;
  LoadText(caption, title, kProfileNameCharacters);
  MessageBoxW(owner, text, title, MB_OK | MB_ICONERROR);
}

}  // namespace panelkit
