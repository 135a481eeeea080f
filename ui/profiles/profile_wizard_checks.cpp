#include "profile_wizard_checks.h"

#include <winbase.h>

#include "panelkit_ids.h"
#include "profile_name_rules.h"

namespace panelkit {

namespace {

HANDLE OpenFile(const WCHAR* file, DWORD access, DWORD disposition) {
  if (file == nullptr || file[0] == 0) return INVALID_HANDLE_VALUE;
  return CreateFileW(file, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opened and closed again.
bool Opens(const WCHAR* file, DWORD access, DWORD disposition) {
  const HANDLE handle = OpenFile(file, access, disposition);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace

std::optional<UINT> CheckImportFile(const WCHAR* file) {
  if (!Opens(file, GENERIC_READ, OPEN_EXISTING)) return IDS_ERROR_IMPORT_FILE;
  return std::nullopt;
}

// The imported name becomes a registry key below "Profiles": it passes the same rules as a name
// typed in the name dialog, so a backslash cannot make it a path to another key.
std::optional<UINT> CheckImportName(const WCHAR* name, HANDLE printer) {
  if (name == nullptr || name[0] == 0) return IDS_ERROR_EXPORT_NAME;
  return CheckProfileName(name, printer);
}

bool ExportFileExists(const WCHAR* file) { return Opens(file, GENERIC_READ, OPEN_EXISTING); }

std::optional<UINT> CreateExportFile(const WCHAR* file) {
  if (!Opens(file, GENERIC_WRITE, CREATE_ALWAYS)) return IDS_ERROR_EXPORT_FILE;
  return std::nullopt;
}

std::optional<UINT> CheckExportDescription(const WCHAR* description) {
  if (description == nullptr || description[0] == 0) return IDS_ERROR_EXPORT_NAME;
  return std::nullopt;
}

}  // namespace panelkit
