/*
 * Keeps a separate last-error code for each thread.
 */
#include <winbase.h>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

// Reading does not reset the code.
extern "C" DWORD WINAPI GetLastError() { return lastError; }

extern "C" void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }
