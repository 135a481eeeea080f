/*
 * Runs a modal two-page wizard that collects a file and then a name or description, checking each
 * page's input before the user may go past it. RunProfileWizard keeps a WizardState on its stack
 * and hands its address to both pages, which serve import and export with the same code. Notify
 * turns Next into AcceptFile and Finish into AcceptNames, and a refusal there keeps the page open.
 * Accepted input goes to the context's wizardFile and the caller's fields.
 */
#include "profile_wizard.h"

#include <commdlg.h>
#include <prsht.h>
#include <winbase.h>
#include <winuser.h>

#include <iterator>
#include <optional>

#include "module_state.h"
#include "panelkit_ids.h"
#include "profile_items.h"
#include "profile_name_rules.h"
#include "profile_wizard_checks.h"
#include "sheet_pages.h"

namespace panelkit {

namespace {

constexpr int kMessageCharacters = 1024;

// Lives on RunProfileWizard's stack, which outlasts the pages because PropertySheetW runs modally
// here. context must not be null; fields may be, when the caller wants no boxes filled or read
// back.
struct WizardState {
  SheetContext* context;
  ProfileWizard kind;
  ProfileWizardFields* fields;
  bool finished;
};

WizardState* StateOf(HWND page) { return reinterpret_cast<WizardState*>(GetWindowLongPtrW(page, GWLP_USERDATA)); }

UINT Caption(const WizardState& state) {
  return state.kind == ProfileWizard::Import ? IDS_PROFILES_IMPORT : IDS_PROFILES_EXPORT;
}

HANDLE PrinterOf(const WizardState& state) {
  return state.context->sheetParams != nullptr ? state.context->sheetParams->hPrinter : nullptr;
}

void Refuse(HWND page, UINT message, const WCHAR* argument, UINT caption, int control) {
  ShowProfileError(page, message, argument, caption);
  SetFocus(GetDlgItem(page, control));
}

// Anything but a Yes keeps the existing file, including a question text that cannot be built.
bool OverwriteConfirmed(HWND page, const WCHAR* file) {
  WCHAR text[kMessageCharacters + kWizardFileCharacters];
  WCHAR caption[kProfileNameCharacters] = {};
  if (!ProfileMessageText(IDS_CONFIRM_OVERWRITE_FILE, file, text, static_cast<int>(std::size(text)))) return false;
  LoadStringW(ModuleInstance(), IDS_PROFILES_EXPORT, caption, kProfileNameCharacters);
  return MessageBoxW(page, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The buffer must start zeroed, because GetOpenFileNameW reads an initial name from it.
// nFilterIndex counts from 1, so the *.DCF pair is preselected. Cancelling leaves the box's text
// as it was.
void Browse(HWND page) {
  WCHAR file[kWizardFileCharacters] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = page;
  dialog.lpstrFilter = u"Profiles\0*.DCF\0All\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = kWizardFileCharacters;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileNameW(&dialog)) SetDlgItemTextW(page, IDC_PROFILE_FILE, file);
}

// Next on a file page: whether the wizard may go on, with the accepted name in wizardFile.
bool AcceptFile(HWND page, WizardState& state) {
  WCHAR file[kWizardFileCharacters] = {};
  GetDlgItemTextW(page, IDC_PROFILE_FILE, file, kWizardFileCharacters);
  if (state.kind == ProfileWizard::Import) {
    if (const std::optional<UINT> refused = CheckImportFile(file)) {
      Refuse(page, *refused, file, IDS_PROFILES_IMPORT, IDC_PROFILE_FILE);
      return false;
    }
  } else {
    // The question must come before CreateExportFile, which empties a file that exists. After
    // Back, a second Next finds the file the first one created and asks about overwriting it.
    if (ExportFileExists(file) && !OverwriteConfirmed(page, file)) return false;
    if (const std::optional<UINT> refused = CreateExportFile(file)) {
      Refuse(page, *refused, file, IDS_PROFILES_EXPORT, IDC_PROFILE_FILE);
      return false;
    }
  }
  lstrcpynW(state.context->wizardFile, file, kProfileNameCharacters);
  // Written at Next already, so a wizard cancelled on the second page has changed fields->file
  // too; the name and description follow at Finish.
  if (state.fields != nullptr) lstrcpynW(state.fields->file, file, kWizardFileCharacters);
  return true;
}

// Finish on the second page: whether the wizard may end.
bool AcceptNames(HWND page, WizardState& state) {
  WCHAR name[kProfileNameCharacters] = {};
  GetDlgItemTextW(page, IDC_PROFILE_SHORT_NAME, name, kProfileNameCharacters);
  // One edit box serves two purposes: on import its text becomes a profile's name and must pass
  // the name rules for this printer, on export it is a description that just must not be empty.
  const std::optional<UINT> refused = state.kind == ProfileWizard::Import ? CheckImportName(name, PrinterOf(state))
                                                                          : CheckExportDescription(name);
  if (refused) {
    // The empty name is the wizard's own message; the name rules speak for the profiles.
    const UINT caption = *refused == IDS_ERROR_EXPORT_NAME ? Caption(state) : IDS_PERSONAL_PROFILES;
    Refuse(page, *refused, name, caption, IDC_PROFILE_SHORT_NAME);
    return false;
  }
  if (state.fields != nullptr) {
    lstrcpynW(state.fields->name, name, kProfileNameCharacters);
    GetDlgItemTextW(page, IDC_PROFILE_LONG_DESCRIPTION, state.fields->description, kWizardDescriptionCharacters);
  }
  state.finished = true;
  return true;
}

// A property page receives its own PROPSHEETPAGEW in WM_INITDIALOG, and the state travels in that
// structure's lParam. Only the file page empties wizardFile, so setting up the name page cannot
// discard a file already accepted.
void Initialise(HWND page, LPARAM lParam, bool filePage) {
  const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
  auto* state = description != nullptr ? reinterpret_cast<WizardState*>(description->lParam) : nullptr;
  SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  if (state == nullptr) return;
  const ProfileWizardFields* fields = state->fields;
  if (filePage) {
    state->context->wizardFile[0] = 0;
    if (fields != nullptr) SetDlgItemTextW(page, IDC_PROFILE_FILE, fields->file);
  } else if (fields != nullptr) {
    SetDlgItemTextW(page, IDC_PROFILE_SHORT_NAME, fields->name);
    SetDlgItemTextW(page, IDC_PROFILE_LONG_DESCRIPTION, fields->description);
  }
}

// The property sheet reads its answer from DWLP_MSGRESULT, with TRUE returned to say it was set:
// -1 keeps the wizard on the page after Next, TRUE stops Finish, and 0 lets either go on.
INT_PTR Notify(HWND page, const NMHDR* header, bool filePage) {
  WizardState* state = StateOf(page);
  LONG_PTR result = 0;
  switch (header->code) {
    case PSN_SETACTIVE:
      PropSheet_SetWizButtons(GetParent(page), filePage ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_FINISH);
      break;
    case PSN_WIZNEXT:
      if (state != nullptr && !AcceptFile(page, *state)) result = -1;
      break;
    case PSN_WIZFINISH:
      if (state != nullptr && !AcceptNames(page, *state)) result = TRUE;
      break;
    default: return FALSE;
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR HandlePage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, bool filePage) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(page, lParam, filePage);
      return TRUE;
    case WM_COMMAND:
      if (filePage && LOWORD(wParam) == IDC_PROFILE_BROWSE && HIWORD(wParam) == BN_CLICKED) Browse(page);
      return TRUE;
    case WM_NOTIFY:
      return Notify(page, reinterpret_cast<const NMHDR*>(lParam), filePage);
    default: return FALSE;
  }
}

INT_PTR CALLBACK FilePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandlePage(page, message, wParam, lParam, true);
}

INT_PTR CALLBACK NamePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return HandlePage(page, message, wParam, lParam, false);
}

}  // namespace

bool RunProfileWizard(HWND owner, ProfileWizard wizard, SheetContext& context, ProfileWizardFields* fields) {
  WizardState state{&context, wizard, fields, false};
  const bool import = wizard == ProfileWizard::Import;
  PROPSHEETPAGEW pages[2] = {
      PageDescription(import ? IDD_PROFILE_IMPORT_FILE : IDD_PROFILE_EXPORT_FILE, FilePageProc, &context),
      PageDescription(import ? IDD_PROFILE_IMPORT_NAME : IDD_PROFILE_EXPORT_DESCRIPTION, NamePageProc, &context)};
  for (PROPSHEETPAGEW& page : pages) page.lParam = reinterpret_cast<LPARAM>(&state);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_WIZARDCONTEXTHELP;
  header.hwndParent = owner;
  header.hInstance = ModuleInstance();
  header.nPages = 2;
  header.ppsp = pages;
  // Blocks until the wizard closes. Its return value is not used: if the sheet cannot be shown or
  // is cancelled, finished is still false.
  PropertySheetW(&header);
  return state.finished;
}

}  // namespace panelkit
