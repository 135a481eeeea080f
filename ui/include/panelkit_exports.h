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

// The steps of the personal profile import and export wizard that QvxCheckProfileWizardStep checks,
// in the wizard's order; each takes one text.
#define QVX_PROFILE_IMPORT_FILE 1         // the file to import: it can be read
#define QVX_PROFILE_IMPORT_NAME 2         // the name to keep it under: not empty, a free profile name
#define QVX_PROFILE_EXPORT_FILE_FREE 3    // the file to export to: the overwrite question when it exists
#define QVX_PROFILE_EXPORT_FILE 4         // the file, created empty or emptied
#define QVX_PROFILE_EXPORT_DESCRIPTION 5  // the short description: not empty
#define QVX_PROFILE_IMPORT_WIZARD 0
#define QVX_PROFILE_EXPORT_WIZARD 1
// Room the wizard's boxes have, in UTF-16 units with the terminator.
#define QVX_PROFILE_FILE_CHARACTERS 520
#define QVX_PROFILE_NAME_CHARACTERS 128
#define QVX_PROFILE_DESCRIPTION_CHARACTERS 1024

// 0 when the step passes for the printer's driver, else the string-table identifier of the
// wizard's message for it (where the message holds %s, it stands for the text); the overwrite
// question for QVX_PROFILE_EXPORT_FILE_FREE. ERROR_INVALID_PARAMETER's 87 for an unknown step.
DECLSPEC_EXPORT UINT WINAPI QvxCheckProfileWizardStep(HANDLE hPrinter, DWORD dwStep, LPCWSTR pText);

// Runs the import or export wizard (QVX_PROFILE_*_WIZARD) for the printer, owned by hwnd, its
// boxes starting with pFile, pName (the profile's name, or the export's short description) and
// pDescription (of the sizes above). TRUE when it was finished, with what it accepted written back
// into the three; FALSE when it was cancelled or an argument is missing.
DECLSPEC_EXPORT BOOL WINAPI QvxRunProfileWizard(HWND hwnd, HANDLE hPrinter, DWORD dwWizard, LPWSTR pFile,
                                                LPWSTR pName, LPWSTR pDescription);
