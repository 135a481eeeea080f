// The driver's help file: the first of its dependent files whose name holds ".chm" or ".hlp".
#pragma once

#include <windef.h>

namespace panelkit {

// Copies the help file's full path into buffer (size in bytes; none asks only for the size) and
// sets *needed to the bytes it takes with its terminator. False when the printer's driver has no
// help file, or printer or needed is absent.
bool FindHelpFile(HANDLE printer, WCHAR* buffer, DWORD size, DWORD* needed);

}  // namespace panelkit
