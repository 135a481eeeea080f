#include "manual_color_page.h"

#include <prsht.h>
#include <winuser.h>

#include <cstring>

#include "activation_context.h"
#include "color_balance_dialog.h"
#include "color_correction_dialog.h"
#include "color_lists.h"
#include "dialog_items.h"
#include "panelkit_ids.h"
#include "sheet_pages.h"

namespace panelkit {

namespace {

constexpr DWORD kCorrectionManual = 3;
constexpr DWORD kBalanceManual = 1;

DWORD Selected(HWND page, int list) { return SelectedValue(GetDlgItem(page, list)); }

PluginDevmode* JobRecord(const SheetContext& context) { return static_cast<PluginDevmode*>(context.sheetParams->pOEMDM); }

// What the page needs to show and keep settings; without it the page stays inert.
bool Usable(const SheetContext* context) {
  return context != nullptr && context->sheetParams != nullptr && context->sheetParams->pOEMDM != nullptr &&
         context->sheetParams->hOEMHeap != nullptr && context->sheetParams->hPrinter != nullptr;
}

// What the page's commands need as well; an inert page opens no dialog.
bool Editable(const SheetContext* context) {
  return Usable(context) && context->sheetParams->pPublicDM != nullptr && context->coreUi != nullptr;
}

// The three modes selected, each Configure button enabled exactly while its mode is Manual.
void ShowModes(HWND page, const SheetContext& context, const ColorSettings& color) {
  SelectByValue(GetDlgItem(page, IDC_COLOR_CORRECTION), color.correction);
  Enable(page, IDC_COLOR_CONFIGURE_CORRECTION, color.correction == kCorrectionManual);
  SelectByValue(GetDlgItem(page, IDC_COLOR_TINTWISE), color.tintwise);
  SelectByValue(GetDlgItem(page, IDC_COLOR_BALANCE), color.balanceOn);
  Enable(page, IDC_COLOR_CONFIGURE_BALANCE, color.balanceOn == kBalanceManual);
  if (context.noPermission != 0) DisableAllControls(page);
}

// The values of the two dialogs, each set copied while its mode is Manual.
constexpr DWORD ColorSettings::*kCorrectionValues[] = {&ColorSettings::rgbImages,  &ColorSettings::rgbText,
                                                       &ColorSettings::rgbGraphics, &ColorSettings::cmykImages,
                                                       &ColorSettings::cmykText,   &ColorSettings::cmykGraphics};
constexpr LONG ColorSettings::*kBalanceValues[] = {&ColorSettings::balanceCyan, &ColorSettings::balanceMagenta,
                                                   &ColorSettings::balanceYellow, &ColorSettings::balanceBlack};

// The page's choices into target: the modes from the lists; the values of the dialogs from work,
// and only while their mode is Manual, so that values set earlier survive another mode.
void StoreChoices(HWND page, const ColorSettings& work, ColorSettings& target) {
  target.correction = Selected(page, IDC_COLOR_CORRECTION);
  if (target.correction == kCorrectionManual)
    for (DWORD ColorSettings::*value : kCorrectionValues) target.*value = work.*value;
  target.balanceOn = Selected(page, IDC_COLOR_BALANCE);
  if (target.balanceOn == kBalanceManual)
    for (LONG ColorSettings::*value : kBalanceValues) target.*value = work.*value;
  target.tintwise = Selected(page, IDC_COLOR_TINTWISE);
}

void OnInitDialog(HWND page, LPARAM lParam) {
  SheetContext* context = KeepPageContext(page, lParam);
  if (!Usable(context)) return;
  const ColorSettings& job = JobRecord(*context)->color;
  FillColorList(GetDlgItem(page, IDC_COLOR_CORRECTION), kCorrectionEntries);
  context->colorWork = job;
  FillColorList(GetDlgItem(page, IDC_COLOR_TINTWISE), kTintwiseEntries);
  FillColorList(GetDlgItem(page, IDC_COLOR_BALANCE), kBalanceEntries);
  ShowModes(page, *context, job);
}

void OnCommand(HWND page, WPARAM wParam) {
  SheetContext* context = PageContext(page);
  if (!Editable(context)) return;
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  const LPARAM parameter = reinterpret_cast<LPARAM>(context);
  if (code == CBN_SELCHANGE) {
    if (id == IDC_COLOR_CORRECTION)
      Enable(page, IDC_COLOR_CONFIGURE_CORRECTION, Selected(page, IDC_COLOR_CORRECTION) == kCorrectionManual);
    else if (id == IDC_COLOR_BALANCE)
      Enable(page, IDC_COLOR_CONFIGURE_BALANCE, Selected(page, IDC_COLOR_BALANCE) == kBalanceManual);
    else if (id != IDC_COLOR_TINTWISE)
      return;
    Changed(page);
  } else if (code == BN_CLICKED && id == IDC_COLOR_CONFIGURE_CORRECTION) {
    if (ActivatedDialogBox(IDD_COLOR_CORRECTION, page, ColorCorrectionDialogProc, parameter) == IDOK) Changed(page);
  } else if (code == BN_CLICKED && id == IDC_COLOR_CONFIGURE_BALANCE) {
    if (ActivatedDialogBox(IDD_COLOR_BALANCE, page, ColorBalanceDialogProc, parameter) == IDOK) Changed(page);
  }
}

// The working copy follows what the page shows, as every page keeps it, so that the Profiles
// page's copy into the job and the profiles it saves carry this page's colour. When the working
// copy no longer holds what the page would write, a profile was loaded: the page shows it.
void OnSetActive(HWND page, SheetContext& context) {
  ColorSettings& shared = context.workDevmode.color;
  ColorSettings shown = shared;
  StoreChoices(page, context.colorWork, shown);
  if (std::memcmp(&shown, &shared, sizeof shown) == 0) return;
  context.colorWork = shared;
  ShowModes(page, context, shared);
}

INT_PTR OnNotify(HWND page, const NMHDR* header) {
  SheetContext* context = PageContext(page);
  switch (header->code) {
    case PSN_SETACTIVE:
      HandleCommonNotification(page, header->code);
      if (Usable(context)) OnSetActive(page, *context);
      break;
    case PSN_KILLACTIVE:
      // Leaving the page never fails.
      if (Usable(context)) StoreChoices(page, context->colorWork, context->workDevmode.color);
      break;
    case PSN_APPLY:
      if (Usable(context)) StoreChoices(page, context->colorWork, JobRecord(*context)->color);
      break;
    case PSN_HELP:
      HandleCommonNotification(page, header->code);
      break;
    default: return FALSE;
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, header->code == PSN_APPLY ? PSNRET_NOERROR : FALSE);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ManualColorPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageHandlers kHandlers{OnInitDialog, OnCommand, OnNotify};
  return DispatchPageMessage(kHandlers, page, message, wParam, lParam);
}

}  // namespace panelkit
