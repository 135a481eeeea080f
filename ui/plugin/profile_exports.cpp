// What programs reach of the personal profiles through the module: the import and export
// wizard's checks one step at a time, and the wizard itself. The profile file's content is the
// program's own; the wizard only accepts a file and names.
#include <winbase.h>

#include <optional>

#include "panelkit_ids.h"
#include "profile_wizard.h"
#include "profile_wizard_checks.h"
#include "sheet_context.h"

namespace {

// The steps of QvxCheckProfileWizardStep, in the wizard's order.
enum ProfileWizardStep : DWORD {
  kImportFile = 1,     // text: the file to import
  kImportName = 2,     // text: the name to keep the profile under
  kExportFileFree = 3,  // text: the file to export to; 184 (the overwrite question) when it exists
  kExportFile = 4,     // text: the file, created empty or emptied
  kExportDescription = 5,  // text: the short description
};

UINT MessageOf(const std::optional<UINT>& refused) { return refused ? *refused : 0; }

}  // namespace

// 0 when the step passes, else the string table's message of the wizard for it (formatted with
// the file or name where it holds %s). An unknown step answers ERROR_INVALID_PARAMETER's 87.
DECLSPEC_EXPORT UINT WINAPI QvxCheckProfileWizardStep(HANDLE printer, DWORD step, LPCWSTR text) {
  switch (step) {
    case kImportFile: return MessageOf(panelkit::CheckImportFile(text));
    case kImportName: return MessageOf(panelkit::CheckImportName(text, printer));
    case kExportFileFree: return panelkit::ExportFileExists(text) ? IDS_CONFIRM_OVERWRITE_FILE : 0;
    case kExportFile: return MessageOf(panelkit::CreateExportFile(text));
    case kExportDescription: return MessageOf(panelkit::CheckExportDescription(text));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR_INVALID_PARAMETER;
  }
}

// Runs the import (wizard 0) or export (1) wizard for printer, its boxes starting with file, name
// (the profile's name, or the export's short description) and description; TRUE when it was
// finished, with what it accepted written back into the three buffers (of the sizes the wizard
// uses: 520, 128 and 1,024 characters).
DECLSPEC_EXPORT BOOL WINAPI QvxRunProfileWizard(HWND owner, HANDLE printer, DWORD wizard, LPWSTR file, LPWSTR name,
                                                LPWSTR description) {
  if (printer == nullptr || wizard > 1 || file == nullptr || name == nullptr || description == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OEMUIPSPARAM params{};
  params.cbSize = sizeof(params);
  params.hPrinter = printer;
  panelkit::SheetContext context{};
  context.sheetParams = &params;
  panelkit::ProfileWizardFields fields{};
  lstrcpynW(fields.file, file, panelkit::kWizardFileCharacters);
  lstrcpynW(fields.name, name, 128);
  lstrcpynW(fields.description, description, panelkit::kWizardDescriptionCharacters);
  const auto kind = wizard == 0 ? panelkit::ProfileWizard::Import : panelkit::ProfileWizard::Export;
  if (!panelkit::RunProfileWizard(owner, kind, context, &fields)) return FALSE;
  lstrcpynW(file, fields.file, panelkit::kWizardFileCharacters);
  lstrcpynW(name, fields.name, 128);
  lstrcpynW(description, fields.description, panelkit::kWizardDescriptionCharacters);
  return TRUE;
}
