/*
 * Lets the user load, save, overwrite, rename and delete stored profiles from a list box, and
 * tracks which of them the current settings are. The state sits in the controls and the
 * SheetContext: the shown name is the profile in force, the list selection the one that Load,
 * Change, Rename and Delete act on. Handlers update the store or the settings, the list and the
 * shown name, and have UpdateProfileButtons work out the enabled state anew. Activating the page
 * tests the shown name against the settings.
 */
#include "profiles_page.h"

#include <prsht.h>
#include <winbase.h>
#include <winuser.h>

#include <initializer_list>
#include <string_view>

#include "activation_context.h"
#include "dialog_items.h"
#include "panelkit_ids.h"
#include "profile_items.h"
#include "profile_store.h"
#include "profile_wizard.h"
#include "profile_name_dialog.h"
#include "sheet_pages.h"
#include "work_devmode.h"

namespace panelkit {

namespace {

constexpr int kMessageCharacters = 1024;

struct Name {
  WCHAR text[kProfileNameCharacters] = {};
};

Name StringName(UINT id) {
  Name name;
  LoadText(id, name.text, kProfileNameCharacters);
  return name;
}

HWND List(HWND page) { return GetDlgItem(page, IDC_PROFILE_LIST); }

Name ShownName(HWND page) {
  Name name;
  GetDlgItemTextW(page, IDC_PROFILE_SHOWN, name.text, kProfileNameCharacters);
  return name;
}

void Show(HWND page, const WCHAR* name) { SetDlgItemTextW(page, IDC_PROFILE_SHOWN, name); }

bool ShownIs(HWND page, UINT id) { return std::u16string_view(ShownName(page).text) == StringName(id).text; }

LRESULT SelectedIndex(HWND page) { return SendMessageW(List(page), LB_GETCURSEL, 0, 0); }

// The entry's text; empty for none or one longer than a profile name.
Name EntryName(HWND page, LRESULT index) {
  Name name;
  if (index < 0) return name;
  const LRESULT length = SendMessageW(List(page), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // LB_GETTEXT takes no buffer size, so the length is checked first. It excludes the terminator,
  // hence an entry of exactly kProfileNameCharacters is refused too.
  if (length >= 0 && length < kProfileNameCharacters)
    SendMessageW(List(page), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name.text));
  return name;
}

// The entry whose text equals name without regard to case, or LB_ERR.
LRESULT EntryOf(HWND page, const WCHAR* name) {
  return SendMessageW(List(page), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// sheetParams is not checked here or in JobDevmode: callers come after OnInitDialog's own test or
// through UsableContext. The job's devmode may still be null, which users of JobDevmode test for.
HANDLE PrinterOf(const SheetContext& context) { return context.sheetParams->hPrinter; }

PluginDevmode* JobDevmode(const SheetContext& context) {
  return static_cast<PluginDevmode*>(context.sheetParams->pOEMDM);
}

void SetJobProfileName(const SheetContext& context, const WCHAR* name) {
  if (PluginDevmode* job = JobDevmode(context)) lstrcpynW(job->profileName, name, kProfileNameCharacters);
}

// Yes to the question (string id, formatted with name), asked in the page's question box.
bool Confirmed(HWND page, UINT question, const WCHAR* name) {
  WCHAR format[kMessageCharacters];
  WCHAR text[kMessageCharacters + kProfileNameCharacters];
  WCHAR caption[kProfileNameCharacters];
  LoadText(question, format, kMessageCharacters);
  LoadText(IDS_PERSONAL_PROFILES, caption, kProfileNameCharacters);
  wsprintfW(text, format, name);
  return MessageBoxW(page, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The context when the page can work: with the sheet's parameters and its printer.
SheetContext* UsableContext(HWND page) {
  SheetContext* context = PageContext(page);
  return context != nullptr && context->sheetParams != nullptr && context->sheetParams->hPrinter != nullptr ? context
                                                                                                            : nullptr;
}

void OnInitDialog(HWND page, LPARAM lParam) {
  SheetContext* context = KeepPageContext(page, lParam);
  // Factory defaults are shown until the job's profile is found, so a job whose profile is not in
  // the list keeps that name for OnSetActive to test.
  Show(page, StringName(IDS_PROFILE_FACTORY_DEFAULTS).text);
  if (context == nullptr || context->sheetParams == nullptr) return;
  FillProfileList(List(page), PrinterOf(*context));
  if (const PluginDevmode* job = JobDevmode(*context); job != nullptr && job->profileName[0] != 0) {
    const LRESULT index = EntryOf(page, job->profileName);
    if (index >= 0) SendMessageW(List(page), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // The name is taken from the entry, not the job: a job saying "draft" finds the entry "Draft"
  // and shows it in that spelling.
  if (const LRESULT selected = SelectedIndex(page); selected >= 0) Show(page, EntryName(page, selected).text);
  UpdateProfileButtons(page);
  // Must follow UpdateProfileButtons, which enables Save among others and would undo it.
  // OnSetActive returns early for the same reason.
  if (context->noPermission != 0) DisableAllControls(page);
}

void ShowUnknown(HWND page) { Show(page, StringName(IDS_PROFILE_UNKNOWN).text); }

void OnSetActive(HWND page, SheetContext& context) {
  if (context.noPermission != 0) return;
  const Name shown = ShownName(page);
  // A name without a stored profile counts as matching, since ProfileMatches creates an empty key
  // for it. Once the unknown name is shown it is not tested again, even if the settings come to
  // equal a profile; loading or saving one replaces it.
  if (!ShownIs(page, IDS_PROFILE_UNKNOWN) && !ProfileMatches(shown.text, PrinterOf(context), context)) {
    ShowUnknown(page);
    UpdateProfileButtons(page);
    SendMessageW(List(page), LB_SETCURSEL, 0, 0);
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons are worked out again for the new
  // selection. With entry 0 selected and no entry bearing the shown text, EntryOf gives -1 and
  // Load, Change, Rename and Delete are enabled.
  UpdateProfileButtons(page);
}

void OnApply(HWND page, SheetContext& context) {
  const Name shown = ShownName(page);
  // The name has to be in workDevmode before the copy to go along with the settings. If the shown
  // profile no longer matches, profileName keeps its previous value.
  if (ShownIs(page, IDS_PROFILE_UNKNOWN) || ProfileMatches(shown.text, PrinterOf(context), context))
    lstrcpynW(context.workDevmode.profileName, shown.text, kProfileNameCharacters);
  CopyFromWorkDevmode(&context);
  context.applied = 1;
}

void LoadNamed(HWND page, SheetContext& context, const WCHAR* name) {
  SetJobProfileName(context, name);
  Show(page, name);
  ApplyProfile(context, name, PrinterOf(context));
  SetJobProfileName(context, name);
  if (PluginDevmode* job = JobDevmode(context)) job->profileApplied = 1;
  UpdateProfileButtons(page);
  Changed(page);
}

void OnLoad(HWND page, SheetContext& context) {
  const Name name = EntryName(page, SelectedIndex(page));
  LoadNamed(page, context, name.text);
}

void OnLoadFactory(HWND page, SheetContext& context) {
  const Name factory = StringName(IDS_PROFILE_FACTORY_DEFAULTS);
  ApplyProfile(context, factory.text, PrinterOf(context));
  SetJobProfileName(context, factory.text);
  if (PluginDevmode* job = JobDevmode(context)) job->profileApplied = 1;
  Show(page, factory.text);
  UpdateProfileButtons(page);
  Changed(page);
}

void OnSave(HWND page, SheetContext& context) {
  ActivatedDialogBox(IDD_PROFILE_NAME, page, ProfileSaveDialogProc, reinterpret_cast<LPARAM>(&context));
  if (context.dialogResult != IDOK) return;
  // Reset so that a later dialog which ends without setting a result is not taken for accepted.
  context.dialogResult = IDCANCEL;
  SaveProfile(context.driverItems, context.newProfileName, PrinterOf(context), context);
  const LRESULT index = SendMessageW(List(page), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(context.newProfileName));
  WidenListExtent(List(page), lstrlenW(context.newProfileName), true);
  // The returned index is used because a sorted list box need not put the entry last. Selected and
  // shown are then the same entry, so Load, Change, Rename and Delete are disabled.
  SendMessageW(List(page), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Show(page, context.newProfileName);
  UpdateProfileButtons(page);
}

void OnChange(HWND page, SheetContext& context) {
  const Name name = EntryName(page, SelectedIndex(page));
  if (Confirmed(page, IDS_CONFIRM_SAVE_PROFILE, name.text)) {
    // SaveProfile leaves values it does not write, so the old key goes first; otherwise values
    // from the earlier version could stay mixed in.
    DeleteProfile(name.text, PrinterOf(context));
    SaveProfile(context.driverItems, name.text, PrinterOf(context), context);
    Show(page, name.text);
  }
  UpdateProfileButtons(page);
}

void OnRename(HWND page, SheetContext& context) {
  const LRESULT index = SelectedIndex(page);
  const Name oldName = EntryName(page, index);
  lstrcpynW(context.renameFromName, oldName.text, kProfileNameCharacters);
  ActivatedDialogBox(IDD_PROFILE_NAME, page, ProfileRenameDialogProc, reinterpret_cast<LPARAM>(&context));
  if (context.dialogResult != IDOK) return;
  // The index taken before the dialog still points at the old entry here; adding first could shift
  // it in a sorted list. The shown name needs no change, because Rename is disabled for the entry
  // that is shown.
  SendMessageW(List(page), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  context.dialogResult = IDCANCEL;
  const LRESULT added = SendMessageW(List(page), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(context.newProfileName));
  SendMessageW(List(page), LB_SETCURSEL, static_cast<WPARAM>(added), 0);
  RenameProfile(oldName.text, context.newProfileName, PrinterOf(context));
  UpdateProfileButtons(page);
}

void OnDelete(HWND page, SheetContext& context) {
  const LRESULT index = SelectedIndex(page);
  const Name name = EntryName(page, index);
  if (!Confirmed(page, IDS_CONFIRM_DELETE_PROFILE, name.text)) return;
  DeleteProfile(name.text, PrinterOf(context));
  // Removing the selected entry leaves none selected, so the first is chosen. In an emptied list
  // that fails, the selection stays -1 and UpdateProfileButtons turns Rename and Delete off.
  SendMessageW(List(page), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  SendMessageW(List(page), LB_SETCURSEL, 0, 0);
  ShowUnknown(page);
  UpdateProfileButtons(page);
}

void OnCommand(HWND page, WPARAM wParam) {
  SheetContext* context = UsableContext(page);
  if (context == nullptr) return;
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_PROFILE_LIST) {
    if (code == LBN_SELCHANGE) UpdateProfileButtons(page);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_PROFILE_LOAD: OnLoad(page, *context); break;
    case IDC_PROFILE_LOAD_FACTORY: OnLoadFactory(page, *context); break;
    case IDC_PROFILE_SAVE: OnSave(page, *context); break;
    case IDC_PROFILE_CHANGE: OnChange(page, *context); break;
    case IDC_PROFILE_RENAME: OnRename(page, *context); break;
    case IDC_PROFILE_DELETE: OnDelete(page, *context); break;
    case IDC_PROFILE_IMPORT: RunProfileWizard(page, ProfileWizard::Import, *context); break;
    case IDC_PROFILE_EXPORT: RunProfileWizard(page, ProfileWizard::Export, *context); break;
    default: break;
  }
}

INT_PTR OnNotify(HWND page, const NMHDR* header) {
  SheetContext* context = UsableContext(page);
  switch (header->code) {
    case PSN_SETACTIVE:
      HandleCommonNotification(page, header->code);
      if (context != nullptr) OnSetActive(page, *context);
      break;
    case PSN_APPLY:
      if (context != nullptr) OnApply(page, *context);
      break;
    case PSN_HELP:
      HandleCommonNotification(page, header->code);
      break;
    default: return FALSE;
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

}  // namespace

void UpdateProfileButtons(HWND page) {
  const Name shown = ShownName(page);
  const LRESULT selected = SelectedIndex(page);
  const LRESULT shownEntry = EntryOf(page, shown.text);
  const bool shownIsFactory = ShownIs(page, IDS_PROFILE_FACTORY_DEFAULTS);
  Enable(page, IDC_PROFILE_SAVE, true);
  if (selected >= 0) {
    // Acting on the entry already shown is ruled out. With "Draft" at 0, "Photo" at 1 and "Draft"
    // shown, selecting 0 gives 0 != 0 and disables the buttons below, while selecting 1 gives 1 !=
    // 0 and enables them.
    const bool other = selected != shownEntry;
    for (const int id : {IDC_PROFILE_LOAD, IDC_PROFILE_CHANGE, IDC_PROFILE_RENAME, IDC_PROFILE_DELETE})
      Enable(page, id, other);
  } else {
    Enable(page, IDC_PROFILE_RENAME, false);
    Enable(page, IDC_PROFILE_DELETE, false);
    const bool factoryListed = shownIsFactory && shownEntry >= 0;
    Enable(page, IDC_PROFILE_LOAD, factoryListed);
    Enable(page, IDC_PROFILE_CHANGE, factoryListed);
  }
  Enable(page, IDC_PROFILE_LOAD_FACTORY, !shownIsFactory);
  // The button just clicked may have been disabled above, and a disabled control that keeps the
  // focus takes no keyboard input.
  SetFocus(List(page));
}

INT_PTR CALLBACK ProfilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return TRUE;
    case WM_COMMAND:
      OnCommand(page, wParam);
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(page, reinterpret_cast<const NMHDR*>(lParam));
    default: return FALSE;
  }
}

}  // namespace panelkit
