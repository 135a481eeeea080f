/*
 * Runs the dialog that adds or edits one watermark. Initialise copies the record from the
 * SheetContext into the controls, and from then on the controls hold the working values, except
 * for the position, which has no control here and stays in the context. Changes pass through
 * OnCommand, which checks typed numbers and redraws the preview; the preview and Save both read
 * the controls back with CollectWatermark. Save stores the record and hands it back through the
 * context. The context pointer sits in the window's user data and must be there before Initialise
 * runs.
 */
#include "watermark_edit_dialog.h"

#include <commctrl.h>
#include <strsafe.h>
#include <winuser.h>

#include <memory>
#include <new>
#include <string>

#include "devmode_defaults.h"
#include "dialog_items.h"
#include "dynamic_variables_dialog.h"
#include "module_state.h"
#include "panelkit_ids.h"
#include "round_to_nearest.h"
#include "sheet_context.h"
#include "typed_numbers.h"
#include "watermark_colour_list.h"
#include "watermark_font_list.h"
#include "watermark_position_dialog.h"
#include "watermark_preview_box.h"
#include "watermark_store.h"
#include "watermark_text.h"

namespace panelkit {

namespace {

constexpr int kTextCharacters = 128;
// These limits just fit the longest accepted entries: "100" for the intensity and "-180" for the
// angle.
constexpr int kIntensityCharacters = 3;
constexpr int kAngleCharacters = 4;
constexpr int kSizeCharacters = 4;
// Collecting a definition reads these boxes a little further than their checks do.
constexpr int kCollectedIntensityCharacters = 4;
// Nine digits give at most 999999999, which still fits a 32-bit LONG.
constexpr int kCollectedSizeCharacters = 9;
constexpr int kFirstListedSize = 8;
constexpr int kLastListedSize = 72;
constexpr long kLargestSize = 500;
constexpr double kAngleLimit = 180;

// Null until WM_INITDIALOG has stored the pointer, and afterwards if the dialog was opened without
// a context.
SheetContext* ContextOf(HWND dialog) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}
HANDLE PrinterOf(const SheetContext& context) {
  return context.sheetParams != nullptr ? context.sheetParams->hPrinter : nullptr;
}

void Check(HWND dialog, int id, bool checked) { CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED); }
void Redraw(HWND dialog) { RedrawWatermarkPreview(dialog, IDC_WATERMARK_PREVIEW); }

// Up to `characters` characters of the control's text.
std::u16string TextOf(HWND dialog, int id, int characters) {
  WCHAR text[kTextCharacters];
  // The count includes the terminator, so characters may be at most kTextCharacters - 1; anything
  // larger would claim more room than the buffer has.
  GetDlgItemTextW(dialog, id, text, characters + 1);
  return text;
}
void SetText(HWND dialog, int id, const std::u16string& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

template <size_t N>
void CopyText(WCHAR (&to)[N], const std::u16string& from) {
  // A text too long for the field is cut to N - 1 characters and still terminated.
  StringCchCopyW(to, N, from.c_str());
}

bool Blank(const std::u16string& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\v' && c != u'\f') return false;
  return true;
}

// The name as it is stored: without trailing spaces.
std::u16string NameOf(HWND dialog) {
  std::u16string name = TextOf(dialog, IDC_EDIT_NAME, kTextCharacters - 1);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return name;
}

void FillSizeList(HWND list, LONG size) {
  // The list offers 8, 10, 12 and so on up to 72. A size of 12 is selected in it, while 11 matches
  // no entry and is put into the edit part as if typed, where CollectWatermark reads it as text.
  LRESULT chosen = CB_ERR;
  for (int points = kFirstListedSize; points <= kLastListedSize; points += 2) {
    const std::u16string text = FormatWhole(points);
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) continue;
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), points);
    if (points == size) chosen = index;
  }
  SendMessageW(list, CB_LIMITTEXT, kSizeCharacters, 0);
  if (chosen != CB_ERR) {
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  } else {
    const std::u16string typed = FormatWhole(static_cast<long>(static_cast<DWORD>(size)));
    SetWindowTextW(list, typed.c_str());
  }
}

void SetSpinner(HWND dialog, int id, int low, int high, int position) {
  // The range goes first because the control forces a new position into the range it has at that
  // moment.
  SendDlgItemMessageW(dialog, id, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  SendDlgItemMessageW(dialog, id, UDM_SETPOS32, 0, position);
}

// The callback the preview uses to get its watermark: it reads the controls as they are now, saved
// or not.
bool PreviewFromControls(HWND dialog, WatermarkSpec* record) {
  CollectWatermark(dialog, record);
  return true;
}

void Initialise(HWND dialog, SheetContext& context) {
  WatermarkSpec& record = context.watermarkEdit;
  // An existing watermark must have a name; without one the controls are left as the template made
  // them.
  if (record.name[0] == 0 && context.watermarkEditIsNew == 0) return;

  WCHAR title[kTextCharacters];
  const bool isNew = context.watermarkEditIsNew != 0;
  if (LoadText(isNew ? IDS_ADD_WATERMARK : IDS_EDIT_WATERMARK, title, kTextCharacters))
    SetWindowTextW(dialog, title);
  // A new watermark starts with OK disabled; UpdateOkButton enables it once both the name and the
  // text are filled in.
  Enable(dialog, IDOK, !isNew);

  SendDlgItemMessageW(dialog, IDC_EDIT_NAME, EM_LIMITTEXT, kTextCharacters - 1, 0);
  SetDlgItemTextW(dialog, IDC_EDIT_NAME, record.name);
  SendDlgItemMessageW(dialog, IDC_EDIT_TEXT, EM_LIMITTEXT, kTextCharacters - 1, 0);
  SetDlgItemTextW(dialog, IDC_EDIT_TEXT, record.text);

  // The last accepted size starts as the record's own, so that the first rejected entry has
  // something to fall back to. The angle and intensity are seeded in the same way.
  context.fontSizeLastValid = record.fontSize;
  FillSizeList(GetDlgItem(dialog, IDC_EDIT_SIZE), record.fontSize);

  SendDlgItemMessageW(dialog, IDC_EDIT_ANGLE, EM_LIMITTEXT, kAngleCharacters, 0);
  // Written as a negated range test so that a NaN, which fails both comparisons, also becomes 0.
  // An angle of 200 becomes 0 too, not 180.
  if (!(record.angle >= -kAngleLimit && record.angle <= kAngleLimit)) record.angle = 0;
  const int angle = RoundToNearest(record.angle);
  SetText(dialog, IDC_EDIT_ANGLE, FormatWhole(angle));
  SetSpinner(dialog, IDC_EDIT_ANGLE_SPIN, -180, 180, angle);
  // Set after the box is filled: if filling it raises EN_CHANGE, CheckAngle stores the rounded
  // number, and this puts the record's own value back.
  context.angleLastValid = record.angle;

  FillColourList(GetDlgItem(dialog, IDC_EDIT_COLOR), record.color);
  // effects is a set of bits, 1 strikeout, 2 underline and 4 outline, so 5 means strikeout with
  // outline. CollectWatermark builds it with the same bits.
  Check(dialog, IDC_EDIT_STRIKEOUT, (record.effects & 1) != 0);
  Check(dialog, IDC_EDIT_UNDERLINE, (record.effects & 2) != 0);
  Check(dialog, IDC_EDIT_OUTLINE, (record.effects & 4) != 0);

  const HWND fonts = GetDlgItem(dialog, IDC_EDIT_FONT);
  FillFontList(fonts, PrinterOf(context), context.sheetParams != nullptr ? context.sheetParams->pPrinterName : nullptr);
  const LRESULT face = SendMessageW(fonts, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(record.fontFace));
  // A face missing from the list falls back to the first entry. CollectWatermark reads the
  // selection, so the preview and a save then use that font instead of the recorded one.
  SendMessageW(fonts, CB_SETCURSEL, face != CB_ERR ? static_cast<WPARAM>(face) : 0, 0);

  // fontStyle is a number from 0 to 3: plain, italics, bold, both.
  Check(dialog, IDC_EDIT_ITALICS, record.fontStyle == 1 || record.fontStyle == 3);
  Check(dialog, IDC_EDIT_BOLD, record.fontStyle == 2 || record.fontStyle == 3);

  SendDlgItemMessageW(dialog, IDC_EDIT_INTENSITY, EM_LIMITTEXT, kIntensityCharacters, 0);
  context.intensityLastValid = record.intensity;
  SetSpinner(dialog, IDC_EDIT_INTENSITY_SPIN, 1, 100, record.intensity);

  // These four fields are the working position. The position dialog changes them and
  // CollectWatermark reads them, so they must be set before the preview is attached.
  context.positionOffsetVertical = record.offsetVertical;
  context.positionOffsetHorizontal = record.offsetHorizontal;
  context.positionUnitsInches = record.unitsInches;
  context.positionCode = static_cast<LONG>(record.position);

  Check(dialog, IDC_EDIT_DYNAMIC, record.dynamicText != 0);
  Enable(dialog, IDC_EDIT_CONFIGURE_DYNAMIC, record.dynamicText != 0);
  // Comes last because the preview's callback collects from the controls and the context, which
  // have to be filled by then.
  AttachWatermarkPreview(dialog, IDC_WATERMARK_PREVIEW, PrinterOf(context), PreviewFromControls);
}

void UpdateOkButton(HWND dialog) {
  const std::u16string name = TextOf(dialog, IDC_EDIT_NAME, kTextCharacters - 1);
  const std::u16string text = TextOf(dialog, IDC_EDIT_TEXT, kTextCharacters - 1);
  Enable(dialog, IDOK, !name.empty() && !text.empty() && !Blank(name) && !Blank(text));
}

// The boxes never keep a rejected number: it is replaced at once by the last accepted one.
void CheckIntensity(HWND dialog, SheetContext& context) {
  const std::u16string text = TextOf(dialog, IDC_EDIT_INTENSITY, kIntensityCharacters);
  const long value = ParseLeadingInteger(text);
  // An empty box passes the digit test but reads as 0, so the lower bound is what rejects it:
  // clearing a box that held 50 brings 50 back.
  if (IsTextOfDigits(text) && value >= 1 && value <= 100) {
    context.intensityLastValid = static_cast<WORD>(value);
  } else {
    // Writing the old number back changes the text again, so the handler can run a second time,
    // now on the stored value.
    SetText(dialog, IDC_EDIT_INTENSITY, FormatWhole(context.intensityLastValid));
  }
}

void CheckAngle(HWND dialog, SheetContext& context) {
  const std::u16string text = TextOf(dialog, IDC_EDIT_ANGLE, kAngleCharacters);
  const long value = ParseLeadingInteger(text);
  // A lone "-" is no number and is replaced at once, whereas a minus put in front of 45 gives -45
  // and is accepted.
  if (IsSignedWholeNumber(text) && value >= -kAngleLimit && value <= kAngleLimit) {
    context.angleLastValid = static_cast<double>(value);
  } else {
    SetText(dialog, IDC_EDIT_ANGLE, FormatWhole(RoundToNearest(context.angleLastValid)));
  }
}

void CheckTypedSize(HWND dialog, SheetContext& context) {
  const std::u16string text = TextOf(dialog, IDC_EDIT_SIZE, kSizeCharacters);
  const long value = ParseLeadingInteger(text);
  // Any whole size from 1 to 500 may be typed, not just the listed ones. The preview is redrawn
  // only for an accepted size, since a rejected one is replaced by the last accepted size.
  if (IsTextOfDigits(text) && value >= 1 && value <= kLargestSize) {
    context.fontSizeLastValid = static_cast<LONG>(value);
    Redraw(dialog);
  } else {
    SetText(dialog, IDC_EDIT_SIZE, FormatWhole(static_cast<long>(static_cast<DWORD>(context.fontSizeLastValid))));
  }
}

void ConfigureDynamicText(HWND dialog, SheetContext& context) {
  // dynamicTextBuffer carries the text both ways: the current text goes in, and the edited text
  // comes back only when the dialog ends with 1. With any other result the box keeps its text.
  CopyText(context.dynamicTextBuffer, TextOf(dialog, IDC_EDIT_TEXT, kTextCharacters - 1));
  if (DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_DYNAMIC_VARIABLES), dialog, DynamicVariablesDlgProc,
                      reinterpret_cast<LPARAM>(&context)) == 1)
    SetDlgItemTextW(dialog, IDC_EDIT_TEXT, context.dynamicTextBuffer);
  Redraw(dialog);
}

void PositionWatermark(HWND dialog, SheetContext& context) {
  // The position dialog works on a copy of the whole context, so cancelling it leaves the real one
  // as it was. The copy lives until the modal dialog has returned; if it cannot be allocated, the
  // dialog is not opened.
  const std::unique_ptr<SheetContext> copy(new (std::nothrow) SheetContext(context));
  if (copy != nullptr) {
    // Hands over the watermark as the controls show it now, including edits that have not been
    // saved.
    CollectWatermark(dialog, &copy->watermarkEdit);
    copy->watermarkEdit.offsetVertical = copy->positionOffsetVertical;
    copy->watermarkEdit.offsetHorizontal = copy->positionOffsetHorizontal;
    copy->watermarkEdit.unitsInches = copy->positionUnitsInches;
    copy->watermarkEdit.position = static_cast<DWORD>(copy->positionCode);
    if (DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(IDD_WATERMARK_POSITION), dialog, PositionDlgProc,
                        reinterpret_cast<LPARAM>(copy.get())) == 1) {
      // Only the four position fields come back; other changes to the copy are dropped with it.
      // They reach the stored watermark when OK is chosen here.
      context.positionOffsetVertical = copy->positionOffsetVertical;
      context.positionOffsetHorizontal = copy->positionOffsetHorizontal;
      context.positionUnitsInches = copy->positionUnitsInches;
      context.positionCode = copy->positionCode;
    }
  }
  Redraw(dialog);
}

// OK: the checks in their order, each keeping the dialog open with its message; then the save,
// and for a rename the removal of the old entry.
void Save(HWND dialog, SheetContext& context) {
  const HANDLE printer = PrinterOf(context);
  const std::u16string name = NameOf(dialog);
  // An existing watermark that keeps its name skips these checks, because it would otherwise be
  // found in the store and collide with itself.
  if (context.watermarkEditIsNew != 0 || name != context.watermarkEdit.name) {
    if (WatermarkExists(printer, name.c_str())) {
      ShowErrorBox(dialog, IDS_ERROR_WATERMARK_EXISTS, IDC_EDIT_NAME);
      return;
    }
    WCHAR none[kTextCharacters];
    // The name is compared with the text loaded from the string table, so the refused word follows
    // the resource's language.
    if (LoadText(IDS_WATERMARK_NONE, none, kTextCharacters) && name == none) {
      ShowErrorBox(dialog, IDS_ERROR_WATERMARK_NAMED_NONE, IDC_EDIT_NAME);
      return;
    }
  }
  WatermarkSpec record{};
  CollectWatermark(dialog, &record);
  // The size comes out as 0 when nothing is selected in the list and the typed text has no leading
  // digits.
  if (record.fontSize == 0) {
    ShowErrorBox(dialog, IDS_ERROR_FONT_SIZE, IDC_EDIT_SIZE);
    return;
  }
  if (record.dynamicText != 0) {
    // The check gets the dialog's device context, which is released before the message box can
    // appear.
    const HDC dc = GetDC(dialog);
    const bool valid = ValidateWatermarkText(printer, dc, record.text);
    ReleaseDC(dialog, dc);
    if (!valid) {
      ShowErrorBox(dialog, IDS_ERROR_DYNAMIC_TEXT, IDC_EDIT_TEXT);
      return;
    }
  }
  // The new entry is written before the old one is removed, so a failed save leaves the old
  // watermark in place and the dialog open.
  if (!SaveWatermark(printer, &record)) {
    ShowErrorBox(dialog, IDS_ERROR_REGISTRY_SAVE, 0);
    return;
  }
  if (context.watermarkEditIsNew == 0 && std::u16string(record.name) != context.watermarkEditOldName)
    DeleteWatermark(printer, context.watermarkEditOldName);
  // Whoever opened the dialog finds the saved watermark here. Cancel never gets this far.
  context.watermarkEdit = record;
  EndDialog(dialog, IDOK);
}

INT_PTR OnCommand(HWND dialog, SheetContext& context, int id, int code) {
  switch (id) {
    case IDC_EDIT_NAME:
    case IDC_EDIT_TEXT:
      if (code == EN_CHANGE) {
        UpdateOkButton(dialog);
        Redraw(dialog);
      }
      return TRUE;
    case IDC_EDIT_INTENSITY:
      if (code == EN_CHANGE) {
        CheckIntensity(dialog, context);
        Redraw(dialog);
      }
      return TRUE;
    case IDC_EDIT_ANGLE:
      if (code == EN_CHANGE) {
        CheckAngle(dialog, context);
        Redraw(dialog);
      }
      return TRUE;
    case IDC_EDIT_SIZE:
      // Typed text has to be checked, and CheckTypedSize redraws by itself when it accepts. A size
      // picked from the list is valid already and only needs the redraw.
      if (code == CBN_EDITCHANGE) CheckTypedSize(dialog, context);
      if (code == CBN_SELCHANGE) Redraw(dialog);
      return TRUE;
    case IDC_EDIT_FONT:
    case IDC_EDIT_COLOR:
      if (code == CBN_SELCHANGE) Redraw(dialog);
      return TRUE;
    case IDC_EDIT_DYNAMIC:
      if (code == BN_CLICKED) {
        Enable(dialog, IDC_EDIT_CONFIGURE_DYNAMIC, Checked(dialog, IDC_EDIT_DYNAMIC));
        Redraw(dialog);
      }
      return TRUE;
    case IDC_EDIT_CONFIGURE_DYNAMIC:
      if (code == BN_CLICKED) ConfigureDynamicText(dialog, context);
      return TRUE;
    case IDC_EDIT_POSITION:
      if (code == BN_CLICKED) PositionWatermark(dialog, context);
      return TRUE;
    case IDOK:
      if (code == BN_CLICKED) Save(dialog, context);
      return TRUE;
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      // Buttons without a case of their own, such as the bold, italics and effect boxes, need
      // nothing but a fresh preview, since their state is read when collecting.
      if (code == BN_CLICKED) Redraw(dialog);
      return FALSE;
  }
}

}  // namespace

void CollectWatermark(HWND dialog, WatermarkSpec* record) {
  // The defaults go in first, so a field that cannot be read below, such as the font with no
  // selection, still has a usable value.
  SetWatermarkDefaults(record);
  CopyText(record->name, NameOf(dialog));
  CopyText(record->text, TextOf(dialog, IDC_EDIT_TEXT, kTextCharacters - 1));
  record->effects = (Checked(dialog, IDC_EDIT_STRIKEOUT) ? 1u : 0u) | (Checked(dialog, IDC_EDIT_UNDERLINE) ? 2u : 0u) |
                    (Checked(dialog, IDC_EDIT_OUTLINE) ? 4u : 0u);
  record->dynamicText = Checked(dialog, IDC_EDIT_DYNAMIC) ? 1 : 0;
  const bool bold = Checked(dialog, IDC_EDIT_BOLD);
  const bool italics = Checked(dialog, IDC_EDIT_ITALICS);
  record->fontStyle = bold && italics ? 3 : bold ? 2 : italics ? 1 : 0;
  // The box holds whole degrees, so a stored angle of 12.4 is shown as 12 and is collected as 12
  // even if the user never touched it.
  record->angle = static_cast<double>(ParseLeadingInteger(TextOf(dialog, IDC_EDIT_ANGLE, kAngleCharacters)));
  record->intensity = static_cast<WORD>(ParseLeadingInteger(TextOf(dialog, IDC_EDIT_INTENSITY, kCollectedIntensityCharacters)));

  const HWND colours = GetDlgItem(dialog, IDC_EDIT_COLOR);
  const LRESULT colour = SendMessageW(colours, CB_GETCURSEL, 0, 0);
  // With no selection the colour is 0, which is black.
  record->color = colour != CB_ERR ? static_cast<COLORREF>(SendMessageW(colours, CB_GETITEMDATA, colour, 0)) : 0;

  const HWND sizes = GetDlgItem(dialog, IDC_EDIT_SIZE);
  const LRESULT size = SendMessageW(sizes, CB_GETCURSEL, 0, 0);
  // A selected entry supplies its size from the item data; without a selection the typed text is
  // parsed.
  record->fontSize = size != CB_ERR ? static_cast<LONG>(SendMessageW(sizes, CB_GETITEMDATA, size, 0))
                                    : static_cast<LONG>(ParseLeadingInteger(TextOf(dialog, IDC_EDIT_SIZE, kCollectedSizeCharacters)));

  const HWND fonts = GetDlgItem(dialog, IDC_EDIT_FONT);
  const LRESULT face = SendMessageW(fonts, CB_GETCURSEL, 0, 0);
  if (face != CB_ERR) {
    const LRESULT length = SendMessageW(fonts, CB_GETLBTEXTLEN, face, 0);
    // The length excludes the terminator, so a name must be shorter than LF_FACESIZE to fit that
    // many characters. A longer one leaves the default face.
    if (length >= 0 && length < static_cast<LRESULT>(LF_FACESIZE))
      SendMessageW(fonts, CB_GETLBTEXT, face, reinterpret_cast<LPARAM>(record->fontFace));
  }

  // Without a context the position fields keep their defaults.
  if (const SheetContext* context = ContextOf(dialog)) {
    record->position = static_cast<DWORD>(context->positionCode);
    record->unitsInches = context->positionUnitsInches;
    record->offsetVertical = context->positionOffsetVertical;
    record->offsetHorizontal = context->positionOffsetHorizontal;
  }
}

INT_PTR CALLBACK WatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* context = reinterpret_cast<SheetContext*>(lParam);
    // Stored before Initialise because filling the controls can send notifications, and these look
    // the context up through the window.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    if (context != nullptr) Initialise(dialog, *context);
    return TRUE;
  }
  // Drawing an entry needs only the item passed with the message, so it is handled before the
  // context is looked up.
  if (message == WM_DRAWITEM) {
    DrawColourEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  // The spinners report their movement to the dialog with this message.
  if (message == WM_VSCROLL) {
    Redraw(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  SheetContext* context = ContextOf(dialog);
  if (context == nullptr) {
    // Without a context there is nothing to save, so OK closes the dialog as a cancel and the user
    // can still leave it.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return OnCommand(dialog, *context, LOWORD(wParam), HIWORD(wParam));
}

}  // namespace panelkit
