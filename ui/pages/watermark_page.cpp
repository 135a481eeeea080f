/*
 * Runs the page on which stored watermarks are chosen for a job, moving the choice between the
 * controls, the working settings and the job's record. Activation shows workDevmode on the
 * controls, leaving the page checks the selections and stores them in workDevmode, and applying
 * stores them in the job's record. The command handlers write to neither record: they change the
 * controls and the context's watermarkOrder, and open the dialogs that work on the store, after
 * which the two lists are brought up to date. In both lists index 0 is treated as no watermark.
 */
#include "watermark_page.h"

#include <prsht.h>
#include <winuser.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "activation_context.h"
#include "devmode_defaults.h"
#include "dialog_items.h"
#include "panelkit_ids.h"
#include "sheet_pages.h"
#include "watermark_edit_dialog.h"
#include "watermark_list.h"
#include "watermark_pick_lists.h"
#include "watermark_store.h"

namespace panelkit {

namespace {

constexpr int kMessageCharacters = 1024;

// The values kept in watermarkOrder, both in the devmode and in the context. With kOddEven the
// first list serves the odd pages and the other list the even ones; with kAllPages only the first
// list counts.
enum Order : DWORD { kNoWatermarks = 0, kAllPages = 1, kOddEven = 2, kFirstOther = 3 };

// Not to be indexed by Order: entry 2 is the First button, while the value 2 is kOddEven.
constexpr int kOrderButtons[] = {IDC_WATERMARK_ORDER_NONE, IDC_WATERMARK_ORDER_ALL, IDC_WATERMARK_ORDER_FIRST,
                                 IDC_WATERMARK_ORDER_ODD};
// OnEdit and OnRemove keep arrays in this same sequence, with 0 for the first list and 1 for the
// other.
constexpr int kLists[] = {IDC_WATERMARK_FIRST_LIST, IDC_WATERMARK_OTHER_LIST};

// The controls that stay as they are when the selection area is turned on or off.
constexpr int kAlwaysAvailable[] = {IDC_WATERMARK_ORDER_NONE,  IDC_WATERMARK_ORDER_ALL,    IDC_WATERMARK_ORDER_FIRST,
                                    IDC_WATERMARK_ORDER_ODD,   IDC_WATERMARK_ORDER_GROUP,  IDC_WATERMARK_ADD_BUTTON,
                                    IDC_WATERMARK_EDIT_BUTTON, IDC_WATERMARK_REMOVE_BUTTON};

// One order button checked, the other three cleared.
void CheckOrder(HWND page, int checked) {
  for (int id : kOrderButtons) CheckDlgButton(page, id, id == checked ? BST_CHECKED : BST_UNCHECKED);
}

// Gives LB_ERR (-1) when nothing is selected, so a test for > 0 means that a real watermark is
// chosen.
LRESULT Selection(HWND page, int list) { return SendDlgItemMessageW(page, list, LB_GETCURSEL, 0, 0); }
void Select(HWND page, int list, LRESULT index) {
  SendDlgItemMessageW(page, list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A stored name, found whole (without regard to case) and selected; the search starts after
// "(None)" so that a watermark named, say, "(none)" is found as itself. False when it is not listed.
bool SelectName(HWND page, int list, const std::u16string& name) {
  const LRESULT index =
      SendDlgItemMessageW(page, list, LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (index == LB_ERR) return false;
  Select(page, list, index);
  return true;
}

// The selected entry's text; empty without a selection or for a text too long to be a name.
std::u16string SelectedText(HWND page, int list) {
  return WatermarkNameAt(GetDlgItem(page, list), Selection(page, list));
}

// A record's name up to its terminator, never beyond its capacity.
template <size_t N>
std::u16string NameOf(const WCHAR (&name)[N]) {
  return std::u16string(name, std::find(name, name + N, u'\0'));
}

// Emptying a list also drops its selection. Callers that want to keep a choice must read it before
// this call and select it again afterwards.
void RefillWatermarkLists(HANDLE printer, HWND page) {
  WCHAR none[kMessageCharacters];
  const bool noneLoaded = LoadText(IDS_WATERMARK_NONE, none, kMessageCharacters);
  for (int id : kLists) {
    const HWND list = GetDlgItem(page, id);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    if (noneLoaded) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
    FillWatermarkList(printer, list);
  }
}

void SetSelectionLabels(HWND page, DWORD order) {
  const bool oddEven = order == kOddEven;
  // Order 1 gives "all" and "other" captions, 2 gives odd and even, and both 3 and 0 give first
  // and other, so the captions still make sense while watermarks are off.
  const UINT first = order == kAllPages ? IDS_PAGES_ALL : oddEven ? IDS_PAGES_ODD : IDS_PAGES_FIRST;
  const UINT other = oddEven ? IDS_PAGES_EVEN : IDS_PAGES_OTHER;
  WCHAR text[kMessageCharacters];
  if (LoadText(first, text, kMessageCharacters)) SetDlgItemTextW(page, IDC_WATERMARK_FIRST_LABEL, text);
  if (LoadText(other, text, kMessageCharacters)) SetDlgItemTextW(page, IDC_WATERMARK_OTHER_LABEL, text);
}

// The selection area with its captions and lists, and the placement group with its buttons.
void EnableSelectionControls(HWND page, bool enable) {
  struct Request {
    HWND page;
    bool enable;
  } request{page, enable};
  // The enumeration finishes before the call returns, so the request may live on the stack.
  EnumChildWindows(
      page,
      [](HWND child, LPARAM parameter) -> BOOL {
        const auto& request = *reinterpret_cast<const Request*>(parameter);
        // EnumChildWindows also visits children of children; these are left alone.
        if (GetParent(child) != request.page) return TRUE;
        const int id = GetDlgCtrlID(child);
        if (std::find(std::begin(kAlwaysAvailable), std::end(kAlwaysAvailable), id) == std::end(kAlwaysAvailable))
          EnableWindow(child, request.enable ? TRUE : FALSE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&request));
}

// Must follow EnableSelectionControls(page, true), which would enable the label and the list
// again.
void DisableOtherList(HWND page) {
  Enable(page, IDC_WATERMARK_OTHER_LABEL, false);
  Enable(page, IDC_WATERMARK_OTHER_LIST, false);
}

// Neither button is touched by EnableSelectionControls, so both stay disabled until OnAdd enables
// them.
void DisableEditAndRemove(HWND page) {
  Enable(page, IDC_WATERMARK_EDIT_BUTTON, false);
  Enable(page, IDC_WATERMARK_REMOVE_BUTTON, false);
}

// Puts the working settings on the controls. At initialisation (first) the labels and the Edit
// and Remove buttons are set up even while watermarks are off.
void ShowWatermarkSettings(HWND page, SheetContext& context, bool first) {
  const PluginDevmode& work = context.workDevmode;
  const HANDLE printer = context.sheetParams->hPrinter;
  const bool on = work.watermarksOn != 0;
  if (!on) {
    CheckOrder(page, IDC_WATERMARK_ORDER_NONE);
    for (int id : kLists) Select(page, id, 0);
    EnableSelectionControls(page, false);
  } else {
    const std::u16string firstName = NameOf(work.watermarkFirst.name);
    const std::u16string otherName = NameOf(work.watermarkOther.name);
    // A chosen watermark that is no longer stored under its name turns watermarks off.
    const bool usesOther = work.watermarkOrder == kOddEven || work.watermarkOrder == kFirstOther;
    // An empty name stands for "(None)" and is not looked up, and the other name matters only for
    // the orders that use it. The reset touches only the context's order; workDevmode keeps its
    // values until OnKillActive stores the controls.
    if ((!firstName.empty() && !WatermarkExists(printer, firstName.c_str())) ||
        (usesOther && !otherName.empty() && !WatermarkExists(printer, otherName.c_str())))
      context.watermarkOrder = kNoWatermarks;
    switch (context.watermarkOrder) {
      case kAllPages:
        CheckOrder(page, IDC_WATERMARK_ORDER_ALL);
        if (firstName.empty()) Select(page, IDC_WATERMARK_FIRST_LIST, 0);
        else SelectName(page, IDC_WATERMARK_FIRST_LIST, firstName);
        Select(page, IDC_WATERMARK_OTHER_LIST, 0);
        EnableSelectionControls(page, true);
        DisableOtherList(page);
        break;
      case kOddEven:
      case kFirstOther:
        CheckOrder(page, context.watermarkOrder == kOddEven ? IDC_WATERMARK_ORDER_ODD : IDC_WATERMARK_ORDER_FIRST);
        if (firstName.empty()) Select(page, IDC_WATERMARK_FIRST_LIST, 0);
        else SelectName(page, IDC_WATERMARK_FIRST_LIST, firstName);
        if (otherName.empty()) Select(page, IDC_WATERMARK_OTHER_LIST, 0);
        else SelectName(page, IDC_WATERMARK_OTHER_LIST, otherName);
        EnableSelectionControls(page, true);
        break;
      // Reached by the reset above and by an order value outside the known ones, which is brought
      // back to kNoWatermarks here.
      default:
        CheckOrder(page, IDC_WATERMARK_ORDER_NONE);
        for (int id : kLists) Select(page, id, 0);
        EnableSelectionControls(page, false);
        context.watermarkOrder = kNoWatermarks;
        break;
    }
  }
  if (on || first) {
    SetSelectionLabels(page, context.watermarkOrder);
    if (CountWatermarks(printer) == 0) DisableEditAndRemove(page);
  }
  const bool over = work.watermarkOverPage != 0;
  CheckDlgButton(page, IDC_WATERMARK_OVER, over ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IDC_WATERMARK_UNDER, over ? BST_UNCHECKED : BST_CHECKED);
  // Has to come last, because the steps above enable controls again.
  if (context.noPermission != 0) DisableAllControls(page);
}

// One list's choice into a record: "(None)" leaves it at its defaults, a name is read whole from
// the store. False when the store no longer has it.
bool StoreListChoice(HWND page, int list, HANDLE printer, WatermarkSpec& record) {
  const LRESULT index = Selection(page, list);
  if (index == LB_ERR || index == 0) return true;
  const std::u16string name = SelectedText(page, list);
  // An empty name counts as success and leaves the record at its defaults; only a name that cannot
  // be read makes the caller turn watermarks off.
  return name.empty() || ReadWatermark(printer, name.c_str(), &record);
}

// Writes the controls' state into a devmode record: workDevmode when the page is left, the job's
// own record on apply. Both watermarks are reset first, so that nothing of a former choice stays
// behind under "(None)" or a list that is not used.
void StoreWatermarkChoice(HWND page, const SheetContext& context, PluginDevmode& target) {
  SetWatermarkDefaults(&target.watermarkFirst);
  SetWatermarkDefaults(&target.watermarkOther);
  if (Checked(page, IDC_WATERMARK_ORDER_NONE)) {
    target.watermarksOn = 0;
    target.watermarkOrder = kNoWatermarks;
    // Leaves before the placement is written, so the record keeps its former over or under setting
    // while watermarks are off.
    return;
  }
  target.watermarksOn = 1;
  target.watermarkOrder = Checked(page, IDC_WATERMARK_ORDER_ALL)     ? kAllPages
                          : Checked(page, IDC_WATERMARK_ORDER_ODD)   ? kOddEven
                          : Checked(page, IDC_WATERMARK_ORDER_FIRST) ? kFirstOther
                                                                     : kAllPages;
  const HANDLE printer = context.sheetParams->hPrinter;
  // One missing watermark turns the whole feature off, even if the other list's choice could be
  // read.
  const auto turnOff = [&target] {
    target.watermarksOn = 0;
    target.watermarkOrder = kNoWatermarks;
  };
  if (!StoreListChoice(page, IDC_WATERMARK_FIRST_LIST, printer, target.watermarkFirst)) turnOff();
  if (target.watermarkOrder != kAllPages &&
      !StoreListChoice(page, IDC_WATERMARK_OTHER_LIST, printer, target.watermarkOther))
    turnOff();
  target.watermarkOverPage = Checked(page, IDC_WATERMARK_OVER) ? 1 : 0;
}

// "Please select at least one watermark.", the focus on the list to mend; the page stays.
LONG_PTR RefuseLeaving(HWND page, int list) {
  ShowErrorBox(page, IDS_ERROR_NO_WATERMARK_SELECTED, list);
  return TRUE;
}

// Checks the selections first and stores only if they pass, so a refused page leaves workDevmode
// as it was. TRUE keeps the page active, FALSE lets it go.
LONG_PTR OnKillActive(HWND page, SheetContext& context) {
  if (!Checked(page, IDC_WATERMARK_ORDER_NONE)) {
    const bool all = Checked(page, IDC_WATERMARK_ORDER_ALL);
    const LRESULT first = Selection(page, IDC_WATERMARK_FIRST_LIST);
    if (first == LB_ERR) return RefuseLeaving(page, IDC_WATERMARK_FIRST_LIST);
    // For all pages the other list is disabled and counts as 0, so the first list must name a
    // watermark. For the two-list orders one "(None)" is allowed: 2 and 0 pass, 0 and 0 are
    // refused.
    const LRESULT other = all ? 0 : Selection(page, IDC_WATERMARK_OTHER_LIST);
    if (other == LB_ERR) return RefuseLeaving(page, IDC_WATERMARK_OTHER_LIST);
    if (first == 0 && other == 0) return RefuseLeaving(page, all ? IDC_WATERMARK_FIRST_LIST : IDC_WATERMARK_OTHER_LIST);
  }
  StoreWatermarkChoice(page, context, context.workDevmode);
  return FALSE;
}

// The context's address is the dialog's parameter; callers read what the dialog left there after
// it returns IDOK.
INT_PTR OpenDialog(HWND page, WORD templateId, DLGPROC procedure, SheetContext& context) {
  return ActivatedDialogBox(templateId, page, procedure, reinterpret_cast<LPARAM>(&context));
}

// Adds the new name to both lists instead of refilling them, so the current selections are not
// cleared. The new watermark is not selected, so the page is not marked as changed.
void OnAdd(HWND page, SheetContext& context) {
  SetWatermarkDefaults(&context.watermarkEdit);
  context.watermarkEditIsNew = 1;
  if (OpenDialog(page, IDD_WATERMARK_EDIT, WatermarkEditDlgProc, context) != IDOK) return;
  const std::u16string name = NameOf(context.watermarkEdit.name);
  const HWND firstList = GetDlgItem(page, IDC_WATERMARK_FIRST_LIST);
  const int width = WatermarkNameExtent(firstList, name.size());
  // The scroll width only grows: with an extent of 200, a width of 180 changes nothing, while 240
  // is set on both lists. The first list's extent is the measure for both.
  const bool wider = width > SendMessageW(firstList, LB_GETHORIZONTALEXTENT, 0, 0);
  for (int id : kLists) {
    if (wider) SendDlgItemMessageW(page, id, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
    SendDlgItemMessageW(page, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  Enable(page, IDC_WATERMARK_EDIT_BUTTON, true);
  Enable(page, IDC_WATERMARK_REMOVE_BUTTON, true);
}

// Runs two dialogs in turn: the first puts the chosen name in watermarkEditOldName, the second
// edits the record read under that name. Cancelling either one leaves the page's lists and
// selections alone.
void OnEdit(HWND page, SheetContext& context) {
  context.watermarkEditIsNew = 0;
  SetWatermarkDefaults(&context.watermarkEdit);
  if (OpenDialog(page, IDD_WATERMARK_PICK_EDIT, PickWatermarkToEditDlgProc, context) != IDOK) return;
  const HANDLE printer = context.sheetParams->hPrinter;
  ReadWatermark(printer, context.watermarkEditOldName, &context.watermarkEdit);
  if (OpenDialog(page, IDD_WATERMARK_EDIT, WatermarkEditDlgProc, context) != IDOK) return;

  const std::u16string oldName = NameOf(context.watermarkEditOldName);
  // Names and indexes are taken now, while the lists still hold the old entries; the refill below
  // would lose them.
  const std::u16string former[] = {SelectedText(page, IDC_WATERMARK_FIRST_LIST),
                                   SelectedText(page, IDC_WATERMARK_OTHER_LIST)};
  const LRESULT selected[] = {Selection(page, IDC_WATERMARK_FIRST_LIST), Selection(page, IDC_WATERMARK_OTHER_LIST)};
  // An index above 0 rules out both "(None)" and a missing selection.
  const auto choosesEdited = [&](int which) { return selected[which] > 0 && former[which] == oldName; };
  // The edited watermark is one the page has chosen: what the job gets has changed.
  const bool none = Checked(page, IDC_WATERMARK_ORDER_NONE);
  // With watermarks off no selection matters, and for all pages the other list's choice is not
  // used, so an edit there is no change to the job.
  if (!none && choosesEdited(0)) Changed(page);
  else if (!none && !Checked(page, IDC_WATERMARK_ORDER_ALL) && choosesEdited(1)) Changed(page);

  const std::u16string newName = NameOf(context.watermarkEdit.name);
  // Under an unchanged name the lists' entries are still right, and the selections can stay.
  if (newName == oldName) return;
  RefillWatermarkLists(printer, page);
  for (int which = 0; which < 2; ++which) {
    const int list = kLists[which];
    // After "Draft" is renamed to "Final", a list that showed "Draft" selects "Final", and one
    // that showed "Copy" selects "Copy" again. A list without a choice, or whose name is not
    // found, falls back to index 0.
    const bool reselected = selected[which] > 0 && SelectName(page, list, choosesEdited(which) ? newName : former[which]);
    if (!reselected) Select(page, list, 0);
  }
}

// The dialog's result is not looked at, because it deletes from the store while it is still open
// and may then be closed with Cancel. The lists are therefore compared with the store whichever
// way it ends.
void OnRemove(HWND page, SheetContext& context) {
  OpenDialog(page, IDD_WATERMARK_REMOVE, RemoveWatermarksDlgProc, context);
  const HANDLE printer = context.sheetParams->hPrinter;
  // The dialog changes the store but not this page's lists, so the old choices can still be read
  // here, before the refill.
  std::u16string former[2];
  for (int which = 0; which < 2; ++which)
    if (Selection(page, kLists[which]) > 0) former[which] = SelectedText(page, kLists[which]);
  const bool showedNone[] = {Selection(page, kLists[0]) <= 0, Selection(page, kLists[1]) <= 0};
  RefillWatermarkLists(printer, page);
  for (int which = 0; which < 2; ++which) {
    const int list = kLists[which];
    // A list that showed no watermark loses nothing by the removal, so index 0 is set without
    // marking the page as changed.
    if (showedNone[which]) {
      Select(page, list, 0);
    } else if (former[which].empty() || !WatermarkExists(printer, former[which].c_str()) ||
               !SelectName(page, list, former[which])) {
      // The chosen watermark is gone: the job would get another choice than it had.
      Select(page, list, 0);
      Changed(page);
    }
  }
  if (CountWatermarks(printer) == 0) {
    DisableEditAndRemove(page);
    // The Remove button that was just used is now disabled, and a disabled control that kept the
    // focus would leave the keyboard without a target.
    SetFocus(GetDlgItem(page, IDC_WATERMARK_ADD_BUTTON));
  }
}

// Adjusts captions and controls to the order just clicked and remembers it in the context. The
// devmode is not written here; StoreWatermarkChoice reads the order from the buttons when the page
// is left or applied.
void OnOrderChosen(HWND page, SheetContext& context, DWORD order) {
  SetSelectionLabels(page, order);
  EnableSelectionControls(page, order != kNoWatermarks);
  if (order == kAllPages) DisableOtherList(page);
  context.watermarkOrder = order;
  Changed(page);
}

void OnCommand(HWND page, WPARAM wParam) {
  SheetContext* context = PageContext(page);
  // Without these parts of the context a command is ignored, so the handlers below may use the
  // printer handle unchecked.
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->pPublicDM == nullptr ||
      context->coreUi == nullptr || context->sheetParams->hPrinter == nullptr)
    return;
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == LBN_SELCHANGE && (id == IDC_WATERMARK_FIRST_LIST || id == IDC_WATERMARK_OTHER_LIST)) {
    Changed(page);
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_WATERMARK_ORDER_NONE: OnOrderChosen(page, *context, kNoWatermarks); break;
    case IDC_WATERMARK_ORDER_ALL: OnOrderChosen(page, *context, kAllPages); break;
    case IDC_WATERMARK_ORDER_ODD: OnOrderChosen(page, *context, kOddEven); break;
    case IDC_WATERMARK_ORDER_FIRST: OnOrderChosen(page, *context, kFirstOther); break;
    case IDC_WATERMARK_ADD_BUTTON: OnAdd(page, *context); break;
    case IDC_WATERMARK_EDIT_BUTTON: OnEdit(page, *context); break;
    case IDC_WATERMARK_REMOVE_BUTTON: OnRemove(page, *context); break;
    // Other clicks, such as those on the Over and Under buttons, need no handling beyond marking
    // the page; their state is read when the choice is stored.
    default: Changed(page); break;
  }
}

// The condition for showing or storing settings. It does not cover pOEMDM, which PSN_APPLY
// therefore tests for itself.
bool Usable(const SheetContext* context) {
  return context != nullptr && context->sheetParams != nullptr && context->sheetParams->hPrinter != nullptr &&
         context->sheetParams->hOEMHeap != nullptr;
}

void OnInitDialog(HWND page, LPARAM lParam) {
  SheetContext* context = KeepPageContext(page, lParam);
  if (!Usable(context)) return;
  // The lists must be filled first, since ShowWatermarkSettings selects the chosen names in them.
  RefillWatermarkLists(context->sheetParams->hPrinter, page);
  ShowWatermarkSettings(page, *context, true);
}

INT_PTR OnNotify(HWND page, const NMHDR* header) {
  SheetContext* context = PageContext(page);
  LONG_PTR result = 0;
  switch (header->code) {
    case PSN_SETACTIVE:
      HandleCommonNotification(page, header->code);
      if (Usable(context)) {
        // Taken afresh at each activation, because ShowWatermarkSettings goes by the context's
        // order and may itself have reset it to kNoWatermarks earlier.
        context->watermarkOrder = context->workDevmode.watermarkOrder;
        ShowWatermarkSettings(page, *context, false);
      }
      break;
    case PSN_KILLACTIVE:
      if (Usable(context)) result = OnKillActive(page, *context);
      break;
    case PSN_APPLY:
      // Stores straight from the controls into the job's record. No selection check is needed
      // here: the property sheet sends PSN_KILLACTIVE to the active page before PSN_APPLY, and a
      // refusal there stops the apply.
      if (Usable(context) && context->sheetParams->pOEMDM != nullptr)
        StoreWatermarkChoice(page, *context, *static_cast<PluginDevmode*>(context->sheetParams->pOEMDM));
      result = PSNRET_NOERROR;
      break;
    case PSN_HELP:
      HandleCommonNotification(page, header->code);
      break;
    default: return FALSE;
  }
  // A dialog procedure's return value only says that the message was handled; the answer the sheet
  // acts on, such as TRUE to keep the page, travels in DWLP_MSGRESULT.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace

// Hands each message to DispatchPageMessage with this page's three handlers; the page keeps its
// state in the SheetContext and the controls, not in static data.
INT_PTR CALLBACK WatermarkPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageHandlers kHandlers{OnInitDialog, OnCommand, OnNotify};
  return DispatchPageMessage(kHandlers, page, message, wParam, lParam);
}

}  // namespace panelkit
