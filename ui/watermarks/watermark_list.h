// The watermark library shown in list boxes: the page's two lists and the pick lists.
#pragma once

#include <windef.h>

namespace panelkit {

// Appends every stored name, in the library's order, and widens the list's horizontal extent to
// the longest of them. The list is not emptied first. True when the library was read to its end,
// and when it holds nothing to enumerate; false when it cannot be opened or a later entry fails.
bool FillWatermarkList(HANDLE printer, HWND list);

// The width a name of `length` characters may take in the list: length times the widest
// character of the font of the list's device context; 0 when that cannot be had.
int WatermarkNameExtent(HWND list, size_t length);

}  // namespace panelkit
