// The watermark library shown in list boxes: the page's two lists and the pick lists.
#pragma once

#include <windef.h>

#include <string>

namespace panelkit {

// A watermark name fills at most 127 units and its terminator.
inline constexpr int kWatermarkNameCapacity = 128;

// Appends every stored name, in the library's order, and widens the list's horizontal extent to
// the longest of them. The list is not emptied first. True when the library was read to its end,
// and when it holds nothing to enumerate; false when it cannot be opened or a later entry fails.
bool FillWatermarkList(HANDLE printer, HWND list);

// The width a name of `length` characters may take in the list: length times the widest
// character of the font of the list's device context; 0 when that cannot be had.
int WatermarkNameExtent(HWND list, size_t length);

// The list's entry at index when its text fits a name; empty for no entry or a longer text.
std::u16string WatermarkNameAt(HWND list, LRESULT index);

}  // namespace panelkit
