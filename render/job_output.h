// Where the finished job bytes go: nowhere (suppressed output), a file (File and EPS output) or
// the spooler.
#pragma once

#include <prcomoem.h>

namespace jobscribe {

// The plug-in's WritePrinter. A null device object is the core driver's support probe (S_OK only
// for a null buffer of size 0). S_OK when the block was taken, S_FALSE otherwise. fileCreated is
// the plug-in object's flag: the first File/EPS block through the object creates (truncates) the
// file and sets it, whether or not that succeeded; later blocks append.
HRESULT WriteJobOutput(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten, DWORD& fileCreated);

}  // namespace jobscribe
