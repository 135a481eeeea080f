// Kernel services of the platform: the thread's last error and (as the base grows) text, names,
// time, modules, resources, files and processes, with their published names and semantics.
#pragma once

#include "winerror.h"

extern "C" {
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);
}
