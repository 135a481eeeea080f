// How a stored profile value and one of the core driver's option items find each other: the value
// name of an item, and the item of a value name.
#pragma once

#include <compstui.h>

namespace panelkit {

inline constexpr int kProfileNameCharacters = 128;  // 127 and the terminator

// An item's value name into name (kProfileNameCharacters): its public identifier in decimal when it
// has one, else its numeric name in decimal, else its name text (at most 127 characters).
void OptionValueName(const OPTITEM& item, WCHAR* name);

// The first of count items that the value name names, or null.
POPTITEM FindOptionItem(POPTITEM items, DWORD count, const WCHAR* valueName);

// Kinds 0 to 6 keep a 32-bit selection, kind 7 a text; -1 for an item without an option type.
int OptionKind(const OPTITEM& item);
inline constexpr int kEditBoxKind = TVOT_EDITBOX;
inline bool HasSelection(int kind) { return kind >= TVOT_2STATES && kind <= TVOT_COMBOBOX; }

}  // namespace panelkit
