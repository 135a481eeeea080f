// The module's entry points for programs other than the core driver: a program loads the printer
// driver's UI plug-in module (LoadLibraryW) and finds these by name (GetProcAddress), so it reads,
// paints and checks with the module's own code, exactly as its pages and dialogs do, and holds no
// copy of that code itself.
#pragma once

#include <windef.h>
#include <wingdi.h>

#include "plugin_devmode.h"

// Reads the named watermark of the current user's library for the printer's driver over a
// defaulted record, as the Watermark page reads it (1 to 704 stored bytes). FALSE, leaving
// *pWatermark untouched, when the library has no such watermark or an argument is missing.
DECLSPEC_EXPORT BOOL WINAPI QvxReadWatermark(HANDLE hPrinter, LPCWSTR pName, WatermarkSpec* pWatermark);

// Paints the watermark editor's preview box on hdc for the window hwnd, as its paint handler does:
// a framed white page with the watermark reduced on it. 1 when painted; 0, painting nothing, when
// an argument is missing or the dynamic text does not expand.
DECLSPEC_EXPORT INT WINAPI QvxDrawWatermarkPreview(HDC hdc, HWND hwnd, const WatermarkSpec* pWatermark,
                                                   HANDLE hPrinter);

// Checks a record's output settings as the Output Options page checks its entries when it is left
// (user name and PIN for held jobs; recipient, fax number, station and cover page parts whenever
// the output is Fax). *pMessage receives 0 when they pass, else the string-table identifier of
// the first failing check's message. The record's texts are read no further than their fields.
// FALSE, with ERROR_INVALID_PARAMETER, when an argument is missing.
DECLSPEC_EXPORT BOOL WINAPI QvxCheckOutputSettings(const PluginDevmode* pDevmode, UINT* pMessage);
