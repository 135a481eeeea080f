/*
 * Keeps print profiles as registry keys under HKEY_CURRENT_USER, one key per profile below a path
 * built from the printer's driver name. Listing enumerates the subkeys; reading enumerates one
 * key's values and sorts them by name and type into the settings record and the options; storing
 * writes the options first and the record last. All three entry points get the path from the same
 * helper. Reading and storing throw Failure when they cannot deliver, while listing answers a
 * missing key with an empty list.
 */
#include "profile_registry.h"

#include <shlwapi.h>
#include <winreg.h>

#include <algorithm>
#include <cstring>

#include "command.h"
#include "escaped_text.h"
#include "text_codes.h"

namespace qvx {

namespace {

// In characters, terminator included, so names of up to 127 characters fit.
constexpr DWORD kNameCapacity = 128;
constexpr std::u16string_view kFactoryProfile = u"Factory Defaults";
constexpr std::u16string_view kRecordValue = u"CustomDevData";

std::u16string ProfilesPath(Printer& printer) {
  return u"Software\\Quorvex\\PSPlugIn\\" + printer.DriverName() + u"\\Profiles";
}

// Opened for reading, never created; null when missing.
HKEY OpenForRead(const std::u16string& path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// Folds only A to Z; other characters must match exactly. Registry value names are not told apart
// by case, so the record has to be found however its name is cased.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

std::vector<std::string> ProfileNames(Printer& printer) {
  std::vector<std::string> names;
  const HKEY profiles = OpenForRead(ProfilesPath(printer));
  if (profiles == nullptr) return names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kNameCapacity];
    // The call overwrites this with the length it copied, so it goes back to the full capacity on
    // each pass.
    DWORD length = kNameCapacity;
    const LONG status = RegEnumKeyExW(profiles, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is skipped; the loop header still moves on to the next index.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    if (std::u16string_view(name, length) != kFactoryProfile) names.push_back(ToUtf8(std::u16string_view(name, length)));
  }
  RegCloseKey(profiles);
  // Ordered by the bytes of the UTF-8 text, so "Zebra" comes before "apple".
  std::sort(names.begin(), names.end());
  return names;
}

ProfileFile ReadStoredProfile(Printer& printer, const std::u16string& name) {
  const std::string shown = EscapedText(ToUtf8(name));
  // An empty name would lead to the Profiles key itself, so it counts as not found.
  const HKEY key = name.empty() ? nullptr : OpenForRead(ProfilesPath(printer) + u"\\" + name);
  if (key == nullptr) throw Failure("no profile named '" + shown + "'");
  ProfileFile profile;
  profile.model = ToUtf8(printer.DriverName());
  profile.name = name;
  bool record = false;
  for (DWORD index = 0;; ++index) {
    WCHAR valueName[kNameCapacity];
    DWORD nameLength = kNameCapacity;
    DWORD type = 0;
    // Zeroed and one WCHAR longer than the size given to the call, so a REG_SZ stored without its
    // terminator still ends in a zero when it is read as text below.
    alignas(PluginDevmode) BYTE data[sizeof(PluginDevmode) + sizeof(WCHAR)] = {};
    DWORD size = sizeof(PluginDevmode);
    const LONG status = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data, &size);
    if (status == ERROR_MORE_DATA) continue;  // nothing the Profiles page writes
    if (status != ERROR_SUCCESS) break;
    const std::u16string_view value(valueName, nameLength);
    // Tested before the types, so a CustomDevData of another type or size is dropped instead of
    // turning into an option.
    if (EqualIgnoringCase(value, kRecordValue)) {
      if (type != REG_BINARY || size != sizeof(PluginDevmode)) continue;
      std::memcpy(&profile.settings, data, sizeof(PluginDevmode));
      record = true;
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
      ProfileOption option{std::u16string(value)};
      std::memcpy(&option.selection, data, sizeof(DWORD));
      profile.options.push_back(std::move(option));
    } else if (type == REG_SZ) {
      ProfileOption option{std::u16string(value), true};
      const auto* text = reinterpret_cast<const char16_t*>(data);
      option.text.assign(text, std::min<size_t>(std::char_traits<char16_t>::length(text), kNameCapacity - 1));
      profile.options.push_back(std::move(option));
    }
  }
  RegCloseKey(key);
  if (!record) throw Failure("the profile '" + shown + "' holds no settings record");
  return profile;
}

void StoreProfile(Printer& printer, const ProfileFile& profile) {
  const std::string shown = EscapedText(ToUtf8(profile.name));
  const std::u16string profiles = ProfilesPath(printer);
  const std::u16string path = profiles + u"\\" + profile.name;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw Failure("cannot create the profile '" + shown + "' in the registry");
  bool written = true;
  for (const ProfileOption& option : profile.options) {
    if (option.isText) {
      // The byte count takes in the terminator: a text of 5 characters is stored as 12 bytes.
      written = written && RegSetValueExW(key, option.name.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(option.text.c_str()),
                                          static_cast<DWORD>((option.text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
    } else {
      written = written && RegSetValueExW(key, option.name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&option.selection), sizeof(DWORD)) == ERROR_SUCCESS;
    }
  }
  // Written last because ReadStoredProfile refuses a key without it: a new profile whose storing
  // was interrupted is not taken for a whole one.
  written = written && RegSetValueExW(key, kRecordValue.data(), 0, REG_BINARY,
                                      reinterpret_cast<const BYTE*>(&profile.settings), sizeof(PluginDevmode)) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (written) return;
  SHDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  throw Failure("cannot write the profile '" + shown + "' into the registry; nothing was kept");
}

}  // namespace qvx
