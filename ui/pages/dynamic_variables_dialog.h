// "Configure Dynamic Watermarks" (template 101), opened by the watermark editor: the watermark
// text with a list of the dynamic variables, whose tokens "Add" puts into the text. The text comes
// and goes through the SheetContext's dynamicTextBuffer.
#pragma once

#include <windef.h>

namespace panelkit {

// Created with the SheetContext; ends with 1 after OK and after Cancel alike, which dialogResult
// tells apart (1 OK, 2 Cancel). dynamicTextBuffer changes only on OK.
INT_PTR CALLBACK DynamicVariablesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Appends the token of the variable with this description (any letter case) to the 128-character
// text, as far as it fits; an absent, empty or unknown description appends nothing.
void InsertVariableToken(WCHAR* text, const WCHAR* description);

}  // namespace panelkit
