// The About page of both sheets (templates 137 and 109): the printer model, the plug-in's version
// and the driver's files with their versions.
#pragma once

#include <prcomoem.h>
#include <winuser.h>

namespace panelkit {

INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The model line ("%s Driver" with the description's NickName) and the version line.
void FillAboutText(HWND page, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj);
// The list's two columns, then one row per file of the printer's driver (a file named in two
// roles gets one row).
void FillFileVersions(HWND page, HANDLE printer);
// The file's row at index row: its name and version text ("N/A" without a version resource; no
// row for a resource that cannot be read or has no file version). Zero when an input is absent.
BOOL AddFileVersionRow(const WCHAR* path, HWND list, int row);

}  // namespace panelkit
