// The checks of the profile import and export wizard, step by step, as its pages make them and as
// a program asks for them without showing the pages: each answers none when the step passes, or
// the string table's message that the wizard shows.
#pragma once

#include <windef.h>

#include <optional>

namespace panelkit {

// The import file can be opened for reading.
std::optional<UINT> CheckImportFile(const WCHAR* file);
// The name under which an import is kept: not empty (string 187), and then the rules of a profile
// name, a free one among them (string 183).
std::optional<UINT> CheckImportName(const WCHAR* name, HANDLE printer);
// The export file exists already: the overwrite question (string 184) is due.
bool ExportFileExists(const WCHAR* file);
// The export file created empty, or emptied (string 186 when it cannot be).
std::optional<UINT> CreateExportFile(const WCHAR* file);
// The export's short description is not empty (string 187).
std::optional<UINT> CheckExportDescription(const WCHAR* description);

}  // namespace panelkit
