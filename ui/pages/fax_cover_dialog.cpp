/*
 * Edits the cover page blocks and their texts in coverWork. Initialise copies coverWork into the
 * controls, the check boxes then enable or grey their groups, and Store copies everything back on
 * OK only. UpdateOkButton runs after each change of a block, so that OK follows the three boxes.
 * The context is kept in the window's user data, and UsableContext tests it again for each click.
 */
#include "fax_cover_dialog.h"

#include <winuser.h>

#include "dialog_items.h"
#include "panelkit_ids.h"
#include "sheet_context.h"

namespace panelkit {

namespace {

constexpr DWORD kRecipientPart = 0x1;
constexpr DWORD kSenderPart = 0x2;
constexpr DWORD kCommentsPart = 0x4;
// These limits hold for typing and pasting only; a longer stored text set by the program is still
// shown whole. A comment of 1023 characters and its terminator need the 1024 that Store passes as
// the size.
constexpr int kSenderTypingLimit = 45;
constexpr int kCommentsTypingLimit = 1023;

// The labels are listed along with their edit controls, so that a whole row turns grey together.
constexpr int kSenderGroup[] = {
    IDC_COVER_SENDER_NAME_LABEL,  IDC_COVER_SENDER_NAME,  IDC_COVER_SENDER_COMPANY_LABEL, IDC_COVER_SENDER_COMPANY,
    IDC_COVER_SENDER_ADDRESS_LABEL, IDC_COVER_SENDER_ADDRESS, IDC_COVER_SENDER_FAX_LABEL, IDC_COVER_SENDER_FAX,
    IDC_COVER_SENDER_VOICE_LABEL, IDC_COVER_SENDER_VOICE, IDC_COVER_SENDER_EMAIL_LABEL, IDC_COVER_SENDER_EMAIL};

// A text field of coverWork with its control.
struct CoverText {
  int control;
  WCHAR* field;
  int capacity;
};

// Taking the array by reference lets the compiler deduce its size, so capacity follows the
// declaration of the field. A plain pointer would lose it.
template <size_t N>
CoverText Text(int control, WCHAR (&field)[N]) {
  return {control, field, static_cast<int>(N)};
}

struct SenderTexts {
  CoverText items[6];
};

// Initialise and Store both walk this one table, so a field is read from the same control it was
// shown in. The pointers lead into cover, which must outlive the result.
SenderTexts SenderTextsOf(FaxCoverPart& cover) {
  return {{Text(IDC_COVER_SENDER_NAME, cover.senderName), Text(IDC_COVER_SENDER_COMPANY, cover.senderCompany),
           Text(IDC_COVER_SENDER_ADDRESS, cover.senderAddress), Text(IDC_COVER_SENDER_FAX, cover.senderFax),
           Text(IDC_COVER_SENDER_VOICE, cover.senderVoice), Text(IDC_COVER_SENDER_EMAIL, cover.senderEmail)}};
}


// Changes one bit and keeps the others: parts 5 with kSenderPart set becomes 7, and 7 with
// kRecipientPart cleared becomes 6.
void SetPart(DWORD& parts, DWORD bit, bool set) { parts = set ? parts | bit : parts & ~bit; }

// The dialog's context when it can edit: with the job's devmodes and the core helper.
SheetContext* UsableContext(HWND dialog) {
  auto* context = reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (context == nullptr || context->sheetParams == nullptr || context->sheetParams->pOEMDM == nullptr ||
      context->sheetParams->pPublicDM == nullptr || context->coreUi == nullptr)
    return nullptr;
  return context;
}

// Needs a context that is not null, which FaxCoverDialogProc checks. It does not ask for the
// devmodes or the core helper, so the dialog can show its values and still accept nothing but
// closing.
void Initialise(HWND dialog, SheetContext* context) {
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
  FaxCoverPart& cover = context->coverWork;
  CheckDlgButton(dialog, IDC_COVER_RECIPIENT_PART, (cover.coverParts & kRecipientPart) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_COVER_SENDER_PART, (cover.coverParts & kSenderPart) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_COVER_COMMENTS_PART, (cover.coverParts & kCommentsPart) != 0 ? BST_CHECKED : BST_UNCHECKED);
  EnableSenderGroup(dialog, (cover.coverParts & kSenderPart) != 0);
  EnableCommentsGroup(dialog, (cover.coverParts & kCommentsPart) != 0);
  // UpdateOkButton reads the check boxes, so it has to follow the three calls that set them.
  UpdateOkButton(dialog);
  for (const CoverText& text : SenderTextsOf(cover).items) {
    SendDlgItemMessageW(dialog, text.control, EM_LIMITTEXT, kSenderTypingLimit, 0);
    SetDlgItemTextW(dialog, text.control, text.field);
  }
  SendDlgItemMessageW(dialog, IDC_COVER_COMMENTS, EM_LIMITTEXT, kCommentsTypingLimit, 0);
  SetDlgItemTextW(dialog, IDC_COVER_COMMENTS, cover.comments);
}

// A block that is switched off loses only its bit; its texts in cover keep their earlier values
// and are shown again the next time.
void Store(HWND dialog, FaxCoverPart& cover) {
  const bool sender = Checked(dialog, IDC_COVER_SENDER_PART);
  SetPart(cover.coverParts, kSenderPart, sender);
  if (sender)
    for (const CoverText& text : SenderTextsOf(cover).items)
      GetDlgItemTextW(dialog, text.control, text.field, text.capacity);
  SetPart(cover.coverParts, kRecipientPart, Checked(dialog, IDC_COVER_RECIPIENT_PART));
  const bool comments = Checked(dialog, IDC_COVER_COMMENTS_PART);
  SetPart(cover.coverParts, kCommentsPart, comments);
  if (comments) GetDlgItemTextW(dialog, IDC_COVER_COMMENTS, cover.comments, kCommentsTypingLimit + 1);
}

}  // namespace

void EnableSenderGroup(HWND dialog, bool enable) {
  for (int id : kSenderGroup) EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

void EnableCommentsGroup(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDC_COVER_COMMENTS), enable ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_COVER_COMMENTS_GROUP), enable ? TRUE : FALSE);
}

void UpdateOkButton(HWND dialog) {
  const bool any = Checked(dialog, IDC_COVER_RECIPIENT_PART) || Checked(dialog, IDC_COVER_SENDER_PART) ||
                   Checked(dialog, IDC_COVER_COMMENTS_PART);
  EnableWindow(GetDlgItem(dialog, IDOK), any ? TRUE : FALSE);
}

INT_PTR CALLBACK FaxCoverDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (auto* context = reinterpret_cast<SheetContext*>(lParam); context != nullptr) Initialise(dialog, context);
    return TRUE;
  }
  // Notifications from the edit controls, such as EN_CHANGE, end here and get the default
  // treatment.
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  SheetContext* context = UsableContext(dialog);
  const int id = LOWORD(wParam);
  if (context == nullptr) {
    // Without a context the dialog only closes, whichever way.
    if (id == IDOK || id == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  switch (id) {
    case IDC_COVER_SENDER_PART:
      EnableSenderGroup(dialog, Checked(dialog, IDC_COVER_SENDER_PART));
      UpdateOkButton(dialog);
      return TRUE;
    // This block has no fields in the dialog, so only OK depends on it.
    case IDC_COVER_RECIPIENT_PART:
      UpdateOkButton(dialog);
      return TRUE;
    case IDC_COVER_COMMENTS_PART:
      EnableCommentsGroup(dialog, Checked(dialog, IDC_COVER_COMMENTS_PART));
      UpdateOkButton(dialog);
      return TRUE;
    case IDOK:
      Store(dialog, context->coverWork);
      EndDialog(dialog, IDOK);
      return TRUE;
    // Nothing needs undoing, because edits stay in the controls until Store runs.
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace panelkit
