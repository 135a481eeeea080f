// Component-object helpers: GUID text forms and the task memory allocator.
#pragma once

#include "unknwn.h"

#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)

extern "C" {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hexadecimal digits in either case.
HRESULT WINAPI CLSIDFromString(LPCWSTR lpsz, CLSID* pclsid);
HRESULT WINAPI IIDFromString(LPCWSTR lpsz, IID* lpiid);
// Writes the braced upper-case form (39 characters with the terminator); returns the characters
// written including the terminator, or 0 when cchMax is too small.
int WINAPI StringFromGUID2(REFGUID rguid, LPWSTR lpsz, int cchMax);

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);
}
