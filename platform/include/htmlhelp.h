// The compiled HTML help viewer. Its entry point lives in the viewer's own module (kHtmlHelpModule),
// which callers load on first use and ask for "HtmlHelpW" by name.
#pragma once

#include "windef.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_CLOSE_ALL 0x0012

#define HTMLHELP_MODULE u"hhctrl.so"

// Opens pszFile (a .chm) in a help window owned by hwndCaller and returns the window, or null
// when the file cannot be read.
typedef HWND(WINAPI* PFNHTMLHELPW)(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
extern "C" HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
