/*
 * Lets the user choose how the job is output and edits what belongs to the choice: fax details,
 * PIN, user name and the keep option. FillControls loads the controls at initialisation and again
 * each time the page is shown. On leaving, OnKillActive checks the entries and has StoreEntries
 * write them to the working copy; on PSN_APPLY StoreEntries writes them to the job's record. Cover
 * details pass through coverWork, which the cover dialog edits and StoreEntries merges into the
 * fax details.
 */
#include "output_options_page.h"

#include <prsht.h>
#include <winbase.h>
#include <winuser.h>

#include <algorithm>
#include <iterator>

#include "activation_context.h"
#include "dialog_items.h"
#include "fax_cover_dialog.h"
#include "feature_queries.h"
#include "output_options_registry.h"
#include "output_options_rules.h"
#include "panelkit_ids.h"
#include "sheet_pages.h"

namespace panelkit {

namespace {

constexpr int kMessageCharacters = 1024;
constexpr int kUserNameCharacters = 25;  // 24 typed, with the terminator
// Four characters, the typing limit set in FillControls, and the terminator.
constexpr int kPinCharacters = 5;
// Bounds each read of a recipient or station text. The typing limits of 45, 60 and 24 in
// FillFaxControls leave room for the terminator.
constexpr int kFaxTextCharacters = 128;
// The last index of kOutputLabels, whose eight labels run from 0 to 7. SelectStoredOutput relies
// on this before it indexes the table, so the two have to change together.
constexpr DWORD kHighestOutputOption = 7;

// The cover setup button is part of this group although it also depends on the cover check box;
// EnableFaxGroup corrects it after its loop.
constexpr int kFaxGroup[] = {IDC_FAX_GROUP,         IDC_FAX_RECIPIENT_NAME_LABEL, IDC_FAX_RECIPIENT_NAME,
                             IDC_FAX_RECIPIENT_FAX_LABEL, IDC_FAX_RECIPIENT_FAX, IDC_FAX_STATION_LABEL,
                             IDC_FAX_STATION,       IDC_FAX_RESOLUTION_LABEL, IDC_FAX_RESOLUTION,
                             IDC_FAX_SEND_COVER,    IDC_FAX_SETUP_COVER};

// The label of each OutputOption value, by which a stored value finds its entry.
constexpr UINT kOutputLabels[] = {IDS_OUTPUT_PRINTER,           IDS_OUTPUT_FILE,         IDS_OUTPUT_EPS,
                                  IDS_OUTPUT_FAX,               IDS_OUTPUT_CONFIDENTIAL_PRINT,
                                  IDS_OUTPUT_RESERVE_PRINT,     IDS_OUTPUT_REPEAT_PRINT, IDS_OUTPUT_VERIFY_PRINT};

// A row is listed only when present, called with feature as its keyword, answers true for the
// printer.
struct OutputEntry {
  UINT label;
  OutputOption value;
  const char* feature;
  bool (*present)(PCSTR keyword, IPrintCoreUI2* coreUi, POEMUIOBJ poemuiobj);
};

// Has the signature of the feature queries, so that FillOutputList can call each row alike. It
// ignores its arguments, which is why the Printer row may have a null feature.
bool Always(PCSTR, IPrintCoreUI2*, POEMUIOBJ) { return true; }

// The rows stand in the order they are added. The four held kinds depend on the same keyword, so
// they appear or are missing together.
constexpr OutputEntry kOutputEntries[] = {
    {IDS_OUTPUT_PRINTER, OutputOption::Printer, nullptr, Always},
    {IDS_OUTPUT_FAX, OutputOption::Fax, "FaxCard", FeatureIsTrue},
    {IDS_OUTPUT_CONFIDENTIAL_PRINT, OutputOption::ConfidentialPrint, "HasPrintandHold", FeatureIsDefined},
    {IDS_OUTPUT_RESERVE_PRINT, OutputOption::ReservePrint, "HasPrintandHold", FeatureIsDefined},
    {IDS_OUTPUT_REPEAT_PRINT, OutputOption::RepeatPrint, "HasPrintandHold", FeatureIsDefined},
    {IDS_OUTPUT_VERIFY_PRINT, OutputOption::VerifyPrint, "HasPrintandHold", FeatureIsDefined},
};

DWORD Value(OutputOption option) { return static_cast<DWORD>(option); }

// Reads sheetParams without a test; callers must have made sure it is not null.
bool Feature(const SheetContext& context, bool (*query)(PCSTR, IPrintCoreUI2*, POEMUIOBJ), PCSTR keyword) {
  return query(keyword, context.coreUi, context.sheetParams->poemuiobj);
}
bool HasFaxCard(const SheetContext& context) { return Feature(context, FeatureIsTrue, "FaxCard"); }
bool HasHeldJobs(const SheetContext& context) { return Feature(context, FeatureIsDefined, "HasPrintandHold"); }

// SW_SHOWNA shows the control without activating it.
void Show(HWND page, int id, bool show) { ShowWindow(GetDlgItem(page, id), show ? SW_SHOWNA : SW_HIDE); }
// Restricts what the user enters, not what SetDlgItemTextW puts into the control.
void Limit(HWND page, int id, int characters) { SendDlgItemMessageW(page, id, EM_LIMITTEXT, characters, 0); }

// The selected entry's value; Printer when nothing is selected or the list is missing.
DWORD CurrentOutput(HWND page) {
  const HWND list = GetDlgItem(page, IDC_OUTPUT_LIST);
  if (list == nullptr) return Value(OutputOption::Printer);
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return Value(OutputOption::Printer);
  return static_cast<DWORD>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Adds to whatever the list already holds, so FillControls calls it only the first time. The value
// goes into the item data, because the position of an entry depends on which rows the printer has.
void FillOutputList(HWND list, const SheetContext& context) {
  WCHAR label[kMessageCharacters];
  for (const OutputEntry& entry : kOutputEntries) {
    if (!Feature(context, entry.present, entry.feature)) continue;
    LoadText(entry.label, label, kMessageCharacters);
    const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
    if (index >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), Value(entry.value));
  }
}

// The first entry whose text begins with the stored value's label; a value beyond the known ones
// becomes Printer. File and EPS are never listed and so show no selection.
void SelectStoredOutput(HWND list, SheetContext& context) {
  DWORD value = Value(context.workDevmode.outputOption);
  // Guards the index into kOutputLabels below. A stored 9, for example, becomes Printer in the
  // working copy too, so that FillControls goes on to work with the corrected value.
  if (value > kHighestOutputOption) {
    value = Value(OutputOption::Printer);
    context.workDevmode.outputOption = OutputOption::Printer;
  }
  WCHAR label[kMessageCharacters];
  LRESULT index = LB_ERR;
  // Starting at -1 searches the list from its first entry. If the label is missing or not listed,
  // index stays or becomes LB_ERR, which is -1 and clears the selection; CurrentOutput then
  // answers Printer.
  if (LoadText(kOutputLabels[value], label, kMessageCharacters))
    index = SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(label));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The cover part, from the sender's name to the component flags, between a FaxCoverInfo and the
// sheet's coverWork (the two share the fields' names).
template <typename From, typename To>
void CopyCoverPart(const From& from, To& to) {
  // Whole arrays are copied, including what follows the terminator, so each destination must be at
  // least as large as its source.
  std::copy(std::begin(from.senderName), std::end(from.senderName), to.senderName);
  std::copy(std::begin(from.senderCompany), std::end(from.senderCompany), to.senderCompany);
  std::copy(std::begin(from.senderAddress), std::end(from.senderAddress), to.senderAddress);
  // Has no control on the page or in the cover dialog; it is carried along so that its content
  // survives the round trip.
  std::copy(std::begin(from.reservedText), std::end(from.reservedText), to.reservedText);
  std::copy(std::begin(from.senderFax), std::end(from.senderFax), to.senderFax);
  std::copy(std::begin(from.senderVoice), std::end(from.senderVoice), to.senderVoice);
  std::copy(std::begin(from.senderEmail), std::end(from.senderEmail), to.senderEmail);
  std::copy(std::begin(from.comments), std::end(from.comments), to.comments);
  to.coverParts = from.coverParts;
}

// The fax details from "FaxInfo" when it holds a recipient, else from the working copy.
void FillFaxControls(HWND page, SheetContext& context, bool first) {
  const HANDLE printer = context.sheetParams->hPrinter;
  // The image is looked at only after a successful read. One of the two recipient fields is enough
  // for it to be preferred to the working copy.
  const bool loaded = ReadFaxInfo(printer, &context.faxInfoImage) &&
                      (context.faxInfoImage.recipientFax[0] != 0 || context.faxInfoImage.recipientName[0] != 0);
  const FaxCoverInfo& source = loaded ? context.faxInfoImage : context.workDevmode.faxCover;
  Limit(page, IDC_FAX_RECIPIENT_NAME, 45);
  SetDlgItemTextW(page, IDC_FAX_RECIPIENT_NAME, source.recipientName);
  Limit(page, IDC_FAX_RECIPIENT_FAX, 60);
  SetDlgItemTextW(page, IDC_FAX_RECIPIENT_FAX, source.recipientFax);
  Limit(page, IDC_FAX_STATION, 24);
  SetDlgItemTextW(page, IDC_FAX_STATION, source.stationId);
  // The entry is added once, since the page is filled again at each showing and the box would
  // collect duplicates.
  if (first) {
    WCHAR fine[kMessageCharacters];
    LoadText(IDS_FAX_RESOLUTION_FINE, fine, kMessageCharacters);
    SendDlgItemMessageW(page, IDC_FAX_RESOLUTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fine));
  }
  // The box has one entry, at index 0, which stands for resolution 0. A resolution of 1 shows no
  // selection, and StoreEntries then leaves the field as it is.
  SendDlgItemMessageW(page, IDC_FAX_RESOLUTION, CB_SETCURSEL, source.resolution == 0 ? 0 : static_cast<WPARAM>(-1), 0);
  const bool cover = source.sendCoverPage != 0;
  CheckDlgButton(page, IDC_FAX_SEND_COVER, cover ? BST_CHECKED : BST_UNCHECKED);
  Enable(page, IDC_FAX_SETUP_COVER, cover);
  // Gives the cover dialog the same source as the controls on the page.
  CopyCoverPart(source, context.coverWork);
  ShowFaxGroup(page, true);
  // Tests the working copy's output option, which SelectStoredOutput has already corrected if it
  // was out of range.
  EnableFaxGroup(page, context.workDevmode.outputOption == OutputOption::Fax, cover);
}

// The controls from the working copy, at initialisation (first) and each time the page is shown.
void FillControls(HWND page, SheetContext& context, bool first) {
  if (const HWND list = GetDlgItem(page, IDC_OUTPUT_LIST); list != nullptr) {
    if (first) FillOutputList(list, context);
    // Must precede the calls below that read outputOption, since it may replace the stored value.
    SelectStoredOutput(list, context);
    if (HasFaxCard(context))
      FillFaxControls(page, context, first);
    else
      ShowFaxGroup(page, false);
  }
  const PluginDevmode& work = context.workDevmode;
  const OutputFieldFlags fields = OutputFields(Value(work.outputOption));
  const bool held = HasHeldJobs(context);

  Limit(page, IDC_HOLD_PIN, 4);
  // The stored PIN is put into the control only when the stored output option uses one.
  SetDlgItemTextW(page, IDC_HOLD_PIN, fields.pin ? work.holdPin : u"");
  for (int id : {IDC_HOLD_PIN, IDC_HOLD_PIN_LABEL}) {
    Show(page, id, held);
    // The enabled state matters only for a control the printer shows; otherwise hiding it is
    // enough.
    if (held) Enable(page, id, fields.pin);
  }

  const bool keep = Feature(context, FeatureIsDefined, "HasKeepPreviousPHJobs");
  Show(page, IDC_KEEP_PREVIOUS, keep);
  if (keep) Enable(page, IDC_KEEP_PREVIOUS, fields.keepPrevious);
  CheckDlgButton(page, IDC_KEEP_PREVIOUS, work.keepDuplicateHeldJobs != 0 ? BST_CHECKED : BST_UNCHECKED);

  if (held) {
    WCHAR name[kLastUserNameCharacters] = {};
    // The name saved for the printer comes first, then the working copy's, then the Windows
    // account name. If that fails as well, the field starts empty.
    if (!ReadLastUserName(context.sheetParams->hPrinter, name)) {
      if (work.holdUserName[0] != 0) {
        std::copy(std::begin(work.holdUserName), std::end(work.holdUserName), name);
      } else {
        // GetUserNameW takes the buffer size in characters through this variable and writes the
        // length back into it.
        DWORD size = kLastUserNameCharacters;
        if (!GetUserNameW(name, &size)) name[0] = 0;
      }
    }
    // A longer name from one of the sources is still shown whole; StoreEntries reads back its
    // first 24 characters.
    Limit(page, IDC_HOLD_USER_NAME, 24);
    SetDlgItemTextW(page, IDC_HOLD_USER_NAME, name);
  }
  for (int id : {IDC_HOLD_USER_NAME, IDC_HOLD_USER_NAME_LABEL}) {
    Show(page, id, held);
    if (held) Enable(page, id, fields.userName);
  }
  // Has to be last, because the Enable calls above would switch controls on again.
  if (context.noPermission != 0) DisableAllControls(page);
}

void OnInitDialog(HWND page, LPARAM lParam) {
  SheetContext* context = KeepPageContext(page, lParam);
  // FillControls and the feature queries use these pointers without testing them. If one is
  // missing, the page keeps its controls as the template made them.
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->hPrinter == nullptr ||
      context->coreUi == nullptr || context->sheetParams->poemuiobj == nullptr)
    return;
  FillControls(page, *context, true);
}

// Works from the list's selection, as the working copy does not change until the page is left.
// Only the enabled states follow; the texts stay, so going back to an earlier choice finds them
// again.
void OnOutputChosen(HWND page) {
  Changed(page);
  const DWORD output = CurrentOutput(page);
  const OutputFieldFlags fields = OutputFields(output);
  EnableFaxGroup(page, output == Value(OutputOption::Fax), Checked(page, IDC_FAX_SEND_COVER));
  Enable(page, IDC_KEEP_PREVIOUS, fields.keepPrevious);
  Enable(page, IDC_HOLD_PIN, fields.pin);
  Enable(page, IDC_HOLD_PIN_LABEL, fields.pin);
  Enable(page, IDC_HOLD_USER_NAME, fields.userName);
  Enable(page, IDC_HOLD_USER_NAME_LABEL, fields.userName);
}

void OnCommand(HWND page, WPARAM wParam) {
  const SheetContext* context = PageContext(page);
  // Notifications can arrive before OnInitDialog has kept a context, and without the job's record
  // there is nothing to change.
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->pOEMDM == nullptr) return;
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_OUTPUT_LIST) {
    if (code == LBN_SELCHANGE) OnOutputChosen(page);
  } else if (code == BN_CLICKED && id == IDC_FAX_SETUP_COVER) {
    ActivatedDialogBox(IDD_FAX_COVER, page, FaxCoverDialogProc, reinterpret_cast<LPARAM>(context));
    Changed(page);
  } else if (code == BN_CLICKED && id == IDC_FAX_SEND_COVER) {
    // The list has Fax selected whenever this box can be clicked, since EnableFaxGroup greys it
    // otherwise, so the box alone decides here.
    Enable(page, IDC_FAX_SETUP_COVER, Checked(page, IDC_FAX_SEND_COVER));
    Changed(page);
  } else if (code == BN_CLICKED || code == EN_CHANGE) {
    // The resolution list's one entry changes nothing, so its notifications send nothing.
    Changed(page);
  }
}

// The page's entries into target (the working copy when the page is left, the job's record when
// the sheet is applied), remembering the user name and the fax details.
void StoreEntries(HWND page, const SheetContext& context, PluginDevmode& target) {
  const HANDLE printer = context.sheetParams->hPrinter;
  const DWORD output = CurrentOutput(page);
  // An unselected list is stored as Printer, the answer CurrentOutput gives for it.
  target.outputOption = static_cast<OutputOption>(output);
  const OutputFieldFlags fields = OutputFields(output);
  // A field the chosen output does not use is skipped, and target keeps its earlier value for it.
  if (fields.pin) GetDlgItemTextW(page, IDC_HOLD_PIN, target.holdPin, kPinCharacters);
  if (fields.userName) {
    GetDlgItemTextW(page, IDC_HOLD_USER_NAME, target.holdUserName, kUserNameCharacters);
    // FillControls prefers this saved name the next time it runs.
    WriteLastUserName(printer, target.holdUserName);
  }
  if (fields.keepPrevious) target.keepDuplicateHeldJobs = Checked(page, IDC_KEEP_PREVIOUS) ? 1 : 0;
  // With another output, the fax details in target and those saved for the printer both stay as
  // they were.
  if (output != Value(OutputOption::Fax)) return;
  FaxCoverInfo& fax = target.faxCover;
  GetDlgItemTextW(page, IDC_FAX_RECIPIENT_NAME, fax.recipientName, kFaxTextCharacters);
  GetDlgItemTextW(page, IDC_FAX_RECIPIENT_FAX, fax.recipientFax, kFaxTextCharacters);
  GetDlgItemTextW(page, IDC_FAX_STATION, fax.stationId, kFaxTextCharacters);
  fax.sendCoverPage = Checked(page, IDC_FAX_SEND_COVER) ? 1 : 0;
  // Without a cover page the cover part already in the fax details is kept, and edits in coverWork
  // are not taken over.
  if (fax.sendCoverPage != 0) CopyCoverPart(context.coverWork, fax);
  if (SendDlgItemMessageW(page, IDC_FAX_RESOLUTION, CB_GETCURSEL, 0, 0) == 0) fax.resolution = 0;
  // Comes last because it saves the whole structure, which FillFaxControls tries first when the
  // page is shown again.
  WriteFaxInfo(printer, fax);
}

// Answers TRUE (the page stays) when a check failed and its message could be shown.
LONG_PTR OnKillActive(HWND page, SheetContext& context) {
  const DWORD output = CurrentOutput(page);
  WCHAR userName[kUserNameCharacters] = {};
  WCHAR pin[kPinCharacters] = {};
  GetDlgItemTextW(page, IDC_HOLD_USER_NAME, userName, kUserNameCharacters);
  GetDlgItemTextW(page, IDC_HOLD_PIN, pin, kPinCharacters);
  const bool fax = HasFaxCard(context) && output == Value(OutputOption::Fax);
  // The fax entries are read into this scratch image, so a failed check leaves the working copy
  // untouched.
  FaxCoverInfo& scratch = context.faxInfoImage;
  if (fax) {
    GetDlgItemTextW(page, IDC_FAX_RECIPIENT_NAME, scratch.recipientName, kFaxTextCharacters);
    GetDlgItemTextW(page, IDC_FAX_RECIPIENT_FAX, scratch.recipientFax, kFaxTextCharacters);
    GetDlgItemTextW(page, IDC_FAX_STATION, scratch.stationId, kFaxTextCharacters);
  }
  // Everything is checked before StoreEntries runs, so entries are stored together or not at all.
  // The cover's chosen blocks come from coverWork, as the page has no controls for them.
  const std::optional<OutputCheckFailure> failure =
      CheckOutputEntries({output, userName, pin, fax, scratch.recipientName, scratch.recipientFax, scratch.stationId,
                          Checked(page, IDC_FAX_SEND_COVER), context.coverWork.coverParts});
  if (failure) {
    // The failure names both the message and the control to correct, which gets the focus once the
    // box is closed.
    ShowErrorBox(page, failure->message, failure->control);
    return TRUE;
  }
  StoreEntries(page, context, context.workDevmode);
  return FALSE;
}

INT_PTR OnNotify(HWND page, const NMHDR* header) {
  SheetContext* context = PageContext(page);
  LONG_PTR result = 0;
  switch (header->code) {
    case PSN_SETACTIVE:
      HandleCommonNotification(page, header->code);
      if (context != nullptr && context->sheetParams != nullptr && context->coreUi != nullptr)
        FillControls(page, *context, false);
      break;
    case PSN_KILLACTIVE:
      if (context != nullptr && context->sheetParams != nullptr) result = OnKillActive(page, *context);
      break;
    // The sheet sends PSN_KILLACTIVE to the active page before it sends PSN_APPLY, so the entries
    // have passed OnKillActive and are not checked again. Without the job's record nothing is
    // stored, yet the answer is still success.
    case PSN_APPLY:
      if (context != nullptr && context->sheetParams != nullptr && context->sheetParams->pOEMDM != nullptr)
        StoreEntries(page, *context, *static_cast<PluginDevmode*>(context->sheetParams->pOEMDM));
      result = PSNRET_NOERROR;
      break;
    case PSN_HELP:
      HandleCommonNotification(page, header->code);
      break;
    // Returns before the message result is set, leaving an unhandled notification to the default
    // processing.
    default: return FALSE;
  }
  // A dialog procedure cannot return a notification's answer directly: it goes into
  // DWLP_MSGRESULT, and TRUE tells the dialog manager to use it. For PSN_KILLACTIVE a result of
  // TRUE keeps the page open.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace

void ShowFaxGroup(HWND page, bool show) {
  for (int id : kFaxGroup) Show(page, id, show);
}

void EnableFaxGroup(HWND page, bool enable, bool cover) {
  for (int id : kFaxGroup) Enable(page, id, enable);
  // The loop has just treated the setup button like the rest, so this has to follow it. With
  // enable true and cover false, the button is switched on and then off again.
  Enable(page, IDC_FAX_SETUP_COVER, enable && cover);
}

INT_PTR CALLBACK OutputOptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr PageHandlers kHandlers{OnInitDialog, OnCommand, OnNotify};
  return DispatchPageMessage(kHandlers, page, message, wParam, lParam);
}

}  // namespace panelkit
