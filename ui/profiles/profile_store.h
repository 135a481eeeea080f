// The user's personal profiles for a printer's driver: below the per-driver settings key, a key
// "Profiles" with one key per profile, holding one value per core option item (named as
// OptionValueName says: REG_DWORD selections, REG_SZ texts) and "CustomDevData", the sheet's
// private settings as they were. Every operation opens its keys with create semantics, so asking
// about a missing profile leaves an empty one behind, which matches any settings and loads nothing.
#pragma once

#include <winreg.h>

#include "profile_items.h"
#include "sheet_context.h"

namespace panelkit {

inline constexpr const WCHAR* kProfilesKeyName = u"Profiles";
inline constexpr const WCHAR* kProfileDevmodeValue = u"CustomDevData";
inline constexpr const WCHAR* kFactoryProfileName = u"Factory Defaults";

// The profile's key (the "Profiles" key itself for an empty name), created when missing, open for
// reading and writing; null on failure.
HKEY OpenProfileKey(HANDLE printer, const WCHAR* name);

// The first driverItemCount of items and the context's workDevmode under name. Values already
// there and not written again stay. False when the key could not be had.
bool SaveProfile(const OPTITEM* items, const WCHAR* name, HANDLE printer, const SheetContext& context);
// The profile's selections into the context's core items (each changed one marked and handed to
// the core driver) and its private settings into workDevmode.
bool ApplyProfile(SheetContext& context, const WCHAR* name, HANDLE printer);
// True when every stored value equals the current settings (or the key cannot be had).
bool ProfileMatches(const WCHAR* name, HANDLE printer, const SheetContext& context);
// Every profile name but "Factory Defaults" added to the list box, its horizontal extent set for
// the longest; the number of profile keys found, "Factory Defaults" included.
int FillProfileList(HWND list, HANDLE printer);
bool DeleteProfile(const WCHAR* name, HANDLE printer);
// The old profile's values copied into the new one, then the old one deleted: whether that
// deletion succeeded (true, doing nothing, when either key cannot be had).
bool RenameProfile(const WCHAR* oldName, const WCHAR* newName, HANDLE printer);
// False when a profile of that name exists, compared without regard to case.
bool ProfileNameFree(const WCHAR* name, HANDLE printer);
bool FactoryProfileExists(HANDLE printer);

// The list box's horizontal extent widened, when smaller, to characters times the widest
// character of its font.
void WidenListExtent(HWND list, int characters, bool onlyWiden);

}  // namespace panelkit
