/*
 * Keeps profiles as registry keys below the printer driver's key, one key per profile, holding a
 * value for each storable option item and one binary value with the plug-in's record. SaveProfile
 * writes them from the sheet; ApplyProfile and ProfileMatches walk the stored values and find the
 * item for each by its value name. Most operations borrow their key through WithProfileKey, which
 * closes it afterwards. The SheetContext supplies the items, their count and the working record,
 * so these must belong to the same sheet.
 */
#include "profile_store.h"

#include <prcomoem.h>
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstring>
#include <memory>
#include <new>

#include "driver_settings_key.h"
#include "profile_compare.h"
#include "work_devmode.h"

namespace panelkit {

namespace {

constexpr REGSAM kProfileAccess = KEY_READ | KEY_WRITE;

// One value of a profile as the walk hands it on.
struct StoredValue {
  // The name and data point into the walk's buffers and hold only during the visit, since the next
  // value overwrites them.
  const WCHAR* name;
  DWORD type;
  const BYTE* data;
  DWORD size;
};

// Every value of the key once, in index order. A value that cannot be read (a name longer than
// 127 characters) is passed over; the walk still ends at the last index.
template <typename Visit>
void WalkValues(HKEY key, Visit visit) {
  DWORD largest = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &largest, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return;
  // Two bytes more than the largest value: with a largest of 10, a 10-byte text gets its zeros at
  // offsets 10 and 11.
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[largest + sizeof(WCHAR)]);
  if (!data) return;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kProfileNameCharacters];
    DWORD nameLength = kProfileNameCharacters;
    DWORD type = 0;
    // The call replaces the size with the actual one, so the full capacity must be given again for
    // each value.
    DWORD size = largest;
    const LONG read = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.get(), &size);
    if (read == ERROR_NO_MORE_ITEMS) return;
    if (read != ERROR_SUCCESS) continue;
    // A text stored without its terminator still ends inside the buffer.
    data[size] = 0;
    data[size + 1] = 0;
    if (!visit(StoredValue{name, type, data.get(), size})) return;
  }
}

// Every subkey name of "Profiles" in index order, until visit answers false.
template <typename Visit>
void WalkProfileNames(HKEY profiles, Visit visit) {
  for (DWORD index = 0;; ++index) {
    // The walk goes by index, so visitors must not add or delete profiles while it runs.
    WCHAR name[kProfileNameCharacters];
    DWORD length = kProfileNameCharacters;
    const LONG read = RegEnumKeyExW(profiles, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (read == ERROR_NO_MORE_ITEMS) return;
    if (read != ERROR_SUCCESS) continue;
    if (!visit(name, length)) return;
  }
}

// Registry value names ignore letter case, so this comparison does too.
bool IsDevmodeValue(const WCHAR* name) { return lstrcmpiW(name, kProfileDevmodeValue) == 0; }

// The stored record; false for data of another size, which cannot be a record.
bool StoredDevmode(const StoredValue& value, PluginDevmode& record) {
  if (value.size != sizeof(PluginDevmode)) return false;
  std::memcpy(&record, value.data, sizeof(record));
  return true;
}

// Starts from zero and copies at most four bytes: a single byte 3 reads as 3, and an empty value
// as 0.
DWORD StoredNumber(const StoredValue& value) {
  DWORD number = 0;
  std::memcpy(&number, value.data, value.size < sizeof(number) ? value.size : sizeof(number));
  return number;
}

// Relies on the zeros that WalkValues puts behind the data.
const WCHAR* StoredText(const StoredValue& value) { return reinterpret_cast<const WCHAR*>(value.data); }

POPTITEM ItemOf(const SheetContext& context, const StoredValue& value) {
  return FindOptionItem(context.driverItems, context.driverItems != nullptr ? context.driverItemCount : 0, value.name);
}

// Marks the item as changed and then has the core driver take over the setting. Without a core
// interface or sheet parameters only the mark is set.
void TellCoreDriver(const SheetContext& context, OPTITEM& item) {
  item.Flags |= OPTIF_CHANGED;
  if (context.coreUi != nullptr && context.sheetParams != nullptr)
    context.coreUi->DrvUpdateUISetting(context.sheetParams->poemuiobj, &item, 0, OEMCUIP_DOCPROP);
}

// Closes the key it is given.
template <typename Use>
auto WithProfileKey(HANDLE printer, const WCHAR* name, Use use) {
  // The key may be null, so each use must test it first, and none may keep it, because it is
  // closed right after the call.
  const HKEY key = OpenProfileKey(printer, name);
  auto result = use(key);
  if (key != nullptr) RegCloseKey(key);
  return result;
}

}  // namespace

// Returns a key that the caller must close, or null. A null or empty name means "Profiles" itself.
// The key is created when it does not exist, so opening a name is enough to make an empty profile
// of it.
HKEY OpenProfileKey(HANDLE printer, const WCHAR* name) {
  const HKEY driverKey = CreateDriverKey(printer);
  if (driverKey == nullptr) return nullptr;
  // For "Profiles" the longest path is 8 + 1 + 127 characters and the terminator, 137 of the 144.
  WCHAR path[16 + kProfileNameCharacters];
  if (name == nullptr || name[0] == 0)
    lstrcpynW(path, kProfilesKeyName, 16);
  else
    wsprintfW(path, u"%s\\%.127s", kProfilesKeyName, name);
  HKEY key = nullptr;
  if (RegCreateKeyExW(driverKey, path, 0, nullptr, 0, kProfileAccess, nullptr, &key, nullptr) != ERROR_SUCCESS)
    key = nullptr;
  // The opened subkey has a handle of its own and stays usable after its parent is closed.
  RegCloseKey(driverKey);
  return key;
}

bool SaveProfile(const OPTITEM* items, const WCHAR* name, HANDLE printer, const SheetContext& context) {
  return WithProfileKey(printer, name, [&](HKEY key) {
    if (key == nullptr) return false;
    // The count comes from the context, so items must be null or hold at least that many entries;
    // with null only the record is stored.
    for (DWORD i = 0; items != nullptr && i < context.driverItemCount; ++i) {
      const OPTITEM& item = items[i];
      WCHAR valueName[kProfileNameCharacters];
      OptionValueName(item, valueName);
      const int kind = OptionKind(item);
      // Items of other kinds are not stored, nor are edit boxes without a text buffer.
      if (HasSelection(kind)) {
        const DWORD selection = static_cast<DWORD>(item.Sel);
        RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&selection), sizeof(selection));
      } else if (kind == kEditBoxKind && item.pSel != nullptr) {
        WCHAR text[kProfileNameCharacters];
        lstrcpynW(text, item.pSel, kProfileNameCharacters);
        // The size is in bytes and includes the terminator: "A4" takes (2 + 1) * 2 = 6.
        RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR)));
      }
    }
    // The record is stored whole, and its size is what StoredDevmode later checks before accepting
    // it.
    RegSetValueExW(key, kProfileDevmodeValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&context.workDevmode),
                   sizeof(PluginDevmode));
    return true;
  });
}

bool ApplyProfile(SheetContext& context, const WCHAR* name, HANDLE printer) {
  WithProfileKey(printer, name, [&](HKEY key) {
    if (key == nullptr) return false;
    // The stored values drive the loop: an item without one keeps its setting, and a value without
    // an item is passed over.
    WalkValues(key, [&](const StoredValue& value) {
      if (POPTITEM item = ItemOf(context, value); item != nullptr) {
        const int kind = OptionKind(*item);
        if (HasSelection(kind)) {
          item->Sel = static_cast<LONG>(StoredNumber(value));
          TellCoreDriver(context, *item);
        } else if (kind == kEditBoxKind && item->pSel != nullptr) {
          // Writes into the item's own buffer, which must have room for 128 characters.
          lstrcpynW(item->pSel, StoredText(value), kProfileNameCharacters);
          TellCoreDriver(context, *item);
        }
      }
      PluginDevmode stored;
      // A record of another size is ignored here, and the working record stays as it was.
      if (IsDevmodeValue(value.name) && StoredDevmode(value, stored)) CopyToWorkDevmode(&context, &stored);
      return true;
    });
    return true;
  });
  return true;
}

// Compares only what is stored, so an item without a stored value is no difference and an empty
// profile matches. A key that cannot be opened also counts as a match.
bool ProfileMatches(const WCHAR* name, HANDLE printer, const SheetContext& context) {
  return WithProfileKey(printer, name, [&](HKEY key) {
    if (key == nullptr) return true;
    bool matches = true;
    WalkValues(key, [&](const StoredValue& value) {
      if (const POPTITEM item = ItemOf(context, value); item != nullptr) {
        const int kind = OptionKind(*item);
        if (HasSelection(kind) && static_cast<DWORD>(item->Sel) != StoredNumber(value)) matches = false;
        if (kind == kEditBoxKind && item->pSel != nullptr && std::u16string_view(item->pSel) != StoredText(value))
          matches = false;
      }
      PluginDevmode stored;
      // A record of the wrong size is a mismatch. The size test must come first, because stored is
      // filled only when it succeeds.
      if (IsDevmodeValue(value.name) && (!StoredDevmode(value, stored) || !DevmodeFieldsEqual(stored, context.workDevmode)))
        matches = false;
      // Ends the walk at the first difference.
      return matches;
    });
    return matches;
  });
}

int FillProfileList(HWND list, HANDLE printer) {
  return WithProfileKey(printer, nullptr, [&](HKEY profiles) {
    if (profiles == nullptr) return 0;
    int count = 0;
    DWORD longest = 0;
    WalkProfileNames(profiles, [&](const WCHAR* name, DWORD length) {
      // Every profile is counted, but the factory one is not added to the list: with it and two
      // others the list gets two entries and the result is 3.
      ++count;
      if (length > longest) longest = length;
      if (std::u16string_view(name) != kFactoryProfileName)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      return true;
    });
    // Sets the extent even when it is smaller than before, so it can shrink after a long name is
    // gone.
    WidenListExtent(list, static_cast<int>(longest), false);
    return count;
  });
}

bool DeleteProfile(const WCHAR* name, HANDLE printer) {
  return WithProfileKey(printer, nullptr, [&](HKEY profiles) {
    // An empty name means "Profiles" itself in OpenProfileKey, so it is turned away before
    // anything is deleted.
    return profiles != nullptr && name != nullptr && name[0] != 0 && RegDeleteKeyW(profiles, name) == ERROR_SUCCESS;
  });
}

// Copies the values to the new key and then deletes the old one, as the profile's name is its
// key's name. The two names must differ in more than letter case: otherwise both handles open the
// same key and the last step deletes the only copy. The rename dialog keeps OK disabled for such a
// pair.
bool RenameProfile(const WCHAR* oldName, const WCHAR* newName, HANDLE printer) {
  const HKEY from = OpenProfileKey(printer, oldName);
  const HKEY to = OpenProfileKey(printer, newName);
  if (from == nullptr || to == nullptr) {
    if (from != nullptr) RegCloseKey(from);
    if (to != nullptr) RegCloseKey(to);
    return true;
  }
  WalkValues(from, [&](const StoredValue& value) {
    RegSetValueExW(to, value.name, 0, value.type, value.data, value.size);
    return true;
  });
  // Closed before the delete, since a deleted registry key lasts until its last handle is closed.
  RegCloseKey(from);
  RegCloseKey(to);
  return DeleteProfile(oldName, printer);
}

bool ProfileNameFree(const WCHAR* name, HANDLE printer) {
  return WithProfileKey(printer, nullptr, [&](HKEY profiles) {
    bool free = true;
    if (profiles != nullptr && name != nullptr)
      WalkProfileNames(profiles, [&](const WCHAR* stored, DWORD) {
        // Registry key names ignore letter case, so "draft" is taken when "Draft" is stored. The
        // first match answers false, which also ends the walk.
        free = lstrcmpiW(stored, name) != 0;
        return free;
      });
    return free;
  });
}

// "Profiles" that cannot be had holds no profile, and the name counts as free.
bool FactoryProfileExists(HANDLE printer) { return !ProfileNameFree(kFactoryProfileName, printer); }

// Sets how far the list box scrolls sideways, taking every character at the font's greatest width:
// 20 characters of at most 12 pixels give 240. With onlyWiden an extent already that large is
// kept.
void WidenListExtent(HWND list, int characters, bool onlyWiden) {
  if (list == nullptr) return;
  const HDC dc = GetDC(list);
  if (dc == nullptr) return;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  // The list's own font must be selected for measuring, as a fresh device context holds the system
  // font.
  const HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics{};
  const bool measured = GetTextMetricsW(dc, &metrics) != FALSE;
  // The old font goes back before the context is released, so the list's font is not left selected
  // in it.
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(list, dc);
  if (!measured) return;
  const LONG extent = characters * metrics.tmMaxCharWidth;
  if (onlyWiden && SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0) >= extent) return;
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
}

}  // namespace panelkit
