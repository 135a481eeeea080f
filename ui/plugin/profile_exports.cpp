// The module's entry points for programs (panelkit_exports.h) of the personal profiles: the import
// and export wizard's checks one step at a time, and the wizard itself. What a profile file holds
// is the program's own; the wizard only accepts a file and names.
#include <winbase.h>

#include <optional>

#include "panelkit_exports.h"
#include "panelkit_ids.h"
#include "profile_items.h"
#include "profile_wizard.h"
#include "profile_wizard_checks.h"
#include "sheet_context.h"

namespace {

// Zero tells the calling program that the text was accepted; otherwise the value is the string ID
// of the message to show.
UINT MessageOf(const std::optional<UINT>& refused) { return refused ? *refused : 0; }

// QvxRunProfileWizard copies with the public limits into buffers sized by the wizard's own
// constants, so the two sets must stay equal or the copies would overrun or cut texts short.
static_assert(QVX_PROFILE_FILE_CHARACTERS == panelkit::kWizardFileCharacters);
static_assert(QVX_PROFILE_NAME_CHARACTERS == panelkit::kProfileNameCharacters);
static_assert(QVX_PROFILE_DESCRIPTION_CHARACTERS == panelkit::kWizardDescriptionCharacters);

}  // namespace

// Each step runs one check on pText and answers 0 or a message ID. An unknown step gives
// ERROR_INVALID_PARAMETER both as the return value and as the last error.
DECLSPEC_EXPORT UINT WINAPI QvxCheckProfileWizardStep(HANDLE hPrinter, DWORD dwStep, LPCWSTR pText) {
  switch (dwStep) {
    case QVX_PROFILE_IMPORT_FILE: return MessageOf(panelkit::CheckImportFile(pText));
    case QVX_PROFILE_IMPORT_NAME: return MessageOf(panelkit::CheckImportName(pText, hPrinter));
    // A true answer means the file is already there, so the ID is that of a question for the user
    // and not of a refusal.
    case QVX_PROFILE_EXPORT_FILE_FREE: return panelkit::ExportFileExists(pText) ? IDS_CONFIRM_OVERWRITE_FILE : 0;
    case QVX_PROFILE_EXPORT_FILE: return MessageOf(panelkit::CreateExportFile(pText));
    case QVX_PROFILE_EXPORT_DESCRIPTION: return MessageOf(panelkit::CheckExportDescription(pText));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR_INVALID_PARAMETER;
  }
}

// The three text buffers go both ways: their contents start the wizard's fields, and the results
// are copied back. Each must therefore have room for its full QVX_PROFILE character count, however
// short the text passed in.
DECLSPEC_EXPORT BOOL WINAPI QvxRunProfileWizard(HWND hwnd, HANDLE hPrinter, DWORD dwWizard, LPWSTR pFile,
                                                LPWSTR pName, LPWSTR pDescription) {
  // The range test relies on QVX_PROFILE_EXPORT_WIZARD being the highest wizard number; any
  // accepted value other than the import one runs the export wizard.
  if (hPrinter == nullptr || dwWizard > QVX_PROFILE_EXPORT_WIZARD || pFile == nullptr || pName == nullptr ||
      pDescription == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A stand-alone call has no property sheet, so a minimal one is set up on the stack with only
  // the printer filled in. It lives just as long as this call.
  OEMUIPSPARAM params{};
  params.cbSize = sizeof(params);
  params.hPrinter = hPrinter;
  panelkit::SheetContext context{};
  context.sheetParams = &params;
  panelkit::ProfileWizardFields fields{};
  lstrcpynW(fields.file, pFile, QVX_PROFILE_FILE_CHARACTERS);
  lstrcpynW(fields.name, pName, QVX_PROFILE_NAME_CHARACTERS);
  lstrcpynW(fields.description, pDescription, QVX_PROFILE_DESCRIPTION_CHARACTERS);
  const auto kind =
      dwWizard == QVX_PROFILE_IMPORT_WIZARD ? panelkit::ProfileWizard::Import : panelkit::ProfileWizard::Export;
  // On false the caller's buffers keep what they held, since the copies back come after this line.
  if (!panelkit::RunProfileWizard(hwnd, kind, context, &fields)) return FALSE;
  lstrcpynW(pFile, fields.file, QVX_PROFILE_FILE_CHARACTERS);
  lstrcpynW(pName, fields.name, QVX_PROFILE_NAME_CHARACTERS);
  lstrcpynW(pDescription, fields.description, QVX_PROFILE_DESCRIPTION_CHARACTERS);
  return TRUE;
}
