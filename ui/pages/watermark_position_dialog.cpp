/*
 * Runs the dialog in which two offset boxes, two groups of radio buttons and a unit choice place a
 * watermark shown in a preview. Text set in a box, typed or written by the code, comes back as
 * EN_CHANGE to CheckOffset, which keeps the last accepted number in the SheetContext and restores
 * it over a rejected one. The controls hold the current position: CollectPosition reads them both
 * for painting and for OK, and OK alone copies the result into the context's position fields.
 */
#include "watermark_position_dialog.h"

#include <commctrl.h>
#include <winuser.h>

#include <string>

#include "dialog_items.h"
#include "panelkit_ids.h"
#include "sheet_context.h"
#include "typed_numbers.h"
#include "watermark_preview_box.h"

namespace panelkit {

namespace {

constexpr int kOffsetCharacters = 10;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMillimetre = 0.03937007874015748;
constexpr double kOffsetLimit = 9999.9;  // inches, either way
constexpr double kInchStep = 0.1;
constexpr double kMillimetreStep = 1.0;

// Ties an edit box to its spinner and to the SheetContext field that keeps its last accepted
// number, in the box's own unit, so that CheckOffset, Step and ConvertUnits serve both directions.
struct OffsetBox {
  int box;
  int spinner;
  double SheetContext::*lastValid;
};

constexpr OffsetBox kVertical{IDC_POSITION_VERTICAL_OFFSET, IDC_POSITION_VERTICAL_SPIN,
                              &SheetContext::offsetVerticalLastValid};
constexpr OffsetBox kHorizontal{IDC_POSITION_HORIZONTAL_OFFSET, IDC_POSITION_HORIZONTAL_SPIN,
                                &SheetContext::offsetHorizontalLastValid};

// Vertical and horizontal radio button of each position code.
struct Placement {
  int vertical;
  int horizontal;
};

// A position code is an index into this table and a watermark record carries that code, so the
// order of the rows is fixed: code 2 is top left, code 6 bottom right. All nine pairs are present,
// which the search in CollectPosition counts on.
constexpr Placement kPlacements[] = {
    {IDC_POSITION_VERTICAL_CENTER, IDC_POSITION_HORIZONTAL_CENTER}, {IDC_POSITION_BOTTOM, IDC_POSITION_LEFT},
    {IDC_POSITION_TOP, IDC_POSITION_LEFT},                          {IDC_POSITION_VERTICAL_CENTER, IDC_POSITION_LEFT},
    {IDC_POSITION_BOTTOM, IDC_POSITION_HORIZONTAL_CENTER},          {IDC_POSITION_TOP, IDC_POSITION_HORIZONTAL_CENTER},
    {IDC_POSITION_BOTTOM, IDC_POSITION_RIGHT},                      {IDC_POSITION_TOP, IDC_POSITION_RIGHT},
    {IDC_POSITION_VERTICAL_CENTER, IDC_POSITION_RIGHT}};

// Set while a box is given its last accepted value back, which is not checked again: a value
// accepted before its rounding to one decimal may lie just beyond the limit once rounded.
thread_local bool restoringOffset = false;

SheetContext* ContextOf(HWND dialog) {
  return reinterpret_cast<SheetContext*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

bool InMillimetres(HWND dialog) { return Checked(dialog, IDC_POSITION_MILLIMETRES); }
void Redraw(HWND dialog) { RedrawWatermarkPreview(dialog, IDC_WATERMARK_PREVIEW); }

std::u16string TextOf(HWND dialog, int id) {
  WCHAR text[kOffsetCharacters + 1];
  GetDlgItemTextW(dialog, id, text, kOffsetCharacters + 1);
  return text;
}
void Show(HWND dialog, int id, double value) { SetDlgItemTextW(dialog, id, FormatOneDecimal(value).c_str()); }

double InInches(HWND dialog, double value) { return InMillimetres(dialog) ? value * kInchesPerMillimetre : value; }
bool WithinLimit(double inches) { return inches >= -kOffsetLimit && inches <= kOffsetLimit; }

// Every change of an offset box's text: accepted, or replaced at once by the last accepted value.
void CheckOffset(HWND dialog, SheetContext& context, const OffsetBox& offset) {
  if (restoringOffset) return;
  const std::u16string text = TextOf(dialog, offset.box);
  const double value = ParseLeadingDecimal(text);
  if (IsDecimalNumber(text) && WithinLimit(InInches(dialog, value))) {
    context.*offset.lastValid = value;
    Redraw(dialog);
    return;
  }
  // SetDlgItemTextW sends EN_CHANGE before it returns, so CheckOffset is entered again from within
  // Show; the flag makes that inner call leave at once.
  restoringOffset = true;
  Show(dialog, offset.box, context.*offset.lastValid);
  restoringOffset = false;
}

// Only the sign of delta counts: with 2.5 inches in the box, -1 gives 2.6 and 1 gives 2.4. A step
// past the limit, such as 9999.9 to 10000.0 inches, leaves the box as it was.
void Step(HWND dialog, SheetContext& context, const OffsetBox& offset, int delta) {
  const std::u16string text = TextOf(dialog, offset.box);
  if (IsDecimalNumber(text)) {
    const double step = InMillimetres(dialog) ? kMillimetreStep : kInchStep;
    // The spinners keep their default range, under which the up arrow reports a negative change.
    const double value = ParseLeadingDecimal(text) + (delta < 0 ? step : -step);
    if (WithinLimit(InInches(dialog, value))) {
      Show(dialog, offset.box, value);
      context.*offset.lastValid = value;
    }
  }
  Redraw(dialog);
}

// Each conversion rounds to one decimal and is cut back by a tenth when the rounding passes the
// limit.
void ConvertUnits(HWND dialog, SheetContext& context, bool toMillimetres) {
  context.offsetsInMillimetres = toMillimetres ? 1 : 0;
  const double factor = toMillimetres ? kMillimetresPerInch : kInchesPerMillimetre;
  for (const OffsetBox* offset : {&kVertical, &kHorizontal}) {
    // Formatting and parsing back gives the number as the box will show it, so the limit is tested
    // on that. Converting back does not undo the rounding: 10 millimetres become 0.4 inches, and
    // those 10.2 millimetres.
    double value = ParseLeadingDecimal(FormatOneDecimal(ParseLeadingDecimal(TextOf(dialog, offset->box)) * factor));
    const double inches = toMillimetres ? value * kInchesPerMillimetre : value;
    // 9999.9 inches are 253997.46 millimetres, shown as 253997.5, which is about 9999.902 inches
    // and too far; a tenth less, 253997.4, lies inside again. Without the cut CheckOffset would
    // refuse the number and restore an older one.
    if (inches > kOffsetLimit) value -= 0.1;
    if (inches < -kOffsetLimit) value += 0.1;
    Show(dialog, offset->box, value);
    if (toMillimetres) context.*offset->lastValid = value;
  }
  Redraw(dialog);
}

void Initialise(HWND dialog, SheetContext& context) {
  if (context.sheetParams == nullptr || context.sheetParams->pOEMDM == nullptr) return;
  const WatermarkSpec& watermark = context.watermarkEdit;
  // A code beyond the table leaves the radio buttons unchecked, and CollectPosition then reads
  // bottom right.
  if (watermark.position < sizeof kPlacements / sizeof kPlacements[0]) {
    CheckDlgButton(dialog, kPlacements[watermark.position].vertical, BST_CHECKED);
    CheckDlgButton(dialog, kPlacements[watermark.position].horizontal, BST_CHECKED);
  }
  // Set before the boxes are filled, since filling them already runs CheckOffset, which falls back
  // on these values.
  context.offsetVerticalLastValid = 0;
  context.offsetHorizontalLastValid = 0;
  for (const OffsetBox* offset : {&kVertical, &kHorizontal})
    SendDlgItemMessageW(dialog, offset->box, EM_LIMITTEXT, kOffsetCharacters, 0);
  Show(dialog, kVertical.box, watermark.offsetVertical);
  Show(dialog, kHorizontal.box, watermark.offsetHorizontal);
  const bool millimetres = watermark.unitsInches == 0;
  CheckDlgButton(dialog, millimetres ? IDC_POSITION_MILLIMETRES : IDC_POSITION_INCHES, BST_CHECKED);
  context.offsetsInMillimetres = millimetres ? 1 : 0;
  AttachWatermarkPreview(dialog, IDC_WATERMARK_PREVIEW, context.sheetParams->hPrinter,
                         [](HWND owner, WatermarkSpec* record) {
                           // Runs at each painting of the preview and finds the context through
                           // the window, because a plain function pointer carries no captures.
                           // Reporting is off, so that an unreadable offset draws nothing instead
                           // of opening a message box from WM_PAINT.
                           const SheetContext* shown = ContextOf(owner);
                           PositionResult position{};
                           if (shown == nullptr || !CollectPosition(owner, &position, false)) return false;
                           *record = shown->watermarkEdit;
                           record->offsetVertical = position.offsetVertical;
                           record->offsetHorizontal = position.offsetHorizontal;
                           record->unitsInches = position.unitsInches;
                           record->position = static_cast<DWORD>(position.positionCode);
                           return true;
                         });
}

bool ReadOffset(HWND dialog, int box, double* value, bool report) {
  const std::u16string text = TextOf(dialog, box);
  if (IsDecimalNumber(text)) {
    *value = ParseLeadingDecimal(text);
    return true;
  }
  if (report) ShowErrorBox(dialog, IDS_ERROR_OFFSET_VALUE, box);
  return false;
}

INT_PTR OnCommand(HWND dialog, SheetContext& context, int id, int code) {
  switch (id) {
    case IDC_POSITION_VERTICAL_OFFSET:
    case IDC_POSITION_HORIZONTAL_OFFSET:
      if (code == EN_CHANGE) CheckOffset(dialog, context, id == kVertical.box ? kVertical : kHorizontal);
      return TRUE;
    case IDC_POSITION_INCHES:
    case IDC_POSITION_MILLIMETRES: {
      if (code != BN_CLICKED) return TRUE;
      const bool toMillimetres = id == IDC_POSITION_MILLIMETRES;
      // The flag holds the unit the numbers are in, so a click on the unit already chosen converts
      // nothing; otherwise 1 inch, shown as 25.4, would become 645.2 at a second click.
      if ((context.offsetsInMillimetres != 0) != toMillimetres) ConvertUnits(dialog, context, toMillimetres);
      return TRUE;
    }
    case IDC_POSITION_CENTER_WATERMARK:
      if (code != BN_CLICKED) return TRUE;
      Show(dialog, kVertical.box, 0);
      Show(dialog, kHorizontal.box, 0);
      // CheckRadioButton clears every button whose identifier lies between the first two given, so
      // each group's identifiers must stay together, with none of the other group's among them.
      CheckRadioButton(dialog, IDC_POSITION_TOP, IDC_POSITION_BOTTOM, IDC_POSITION_VERTICAL_CENTER);
      CheckRadioButton(dialog, IDC_POSITION_LEFT, IDC_POSITION_RIGHT, IDC_POSITION_HORIZONTAL_CENTER);
      Redraw(dialog);
      return TRUE;
    case IDC_POSITION_TOP:
    case IDC_POSITION_VERTICAL_CENTER:
    case IDC_POSITION_BOTTOM:
    case IDC_POSITION_LEFT:
    case IDC_POSITION_HORIZONTAL_CENTER:
    case IDC_POSITION_RIGHT:
      if (code == BN_CLICKED) Redraw(dialog);
      return TRUE;
    case IDOK: {
      if (code != BN_CLICKED) return TRUE;
      PositionResult position{};
      if (CollectPosition(dialog, &position, true)) {
        context.positionOffsetVertical = position.offsetVertical;
        context.positionOffsetHorizontal = position.offsetHorizontal;
        context.positionUnitsInches = position.unitsInches;
        context.positionCode = position.positionCode;
      }
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dialog, 2);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Both boxes are read before either result is tested, so with report set each unreadable one gets
// its message. On false the result is only partly filled.
bool CollectPosition(HWND dialog, PositionResult* result, bool report) {
  result->unitsInches = InMillimetres(dialog) ? 0 : 1;
  const bool vertical = ReadOffset(dialog, kVertical.box, &result->offsetVertical, report);
  const bool horizontal = ReadOffset(dialog, kHorizontal.box, &result->offsetHorizontal, report);
  if (!vertical || !horizontal) return false;
  const int up = Checked(dialog, IDC_POSITION_TOP) ? IDC_POSITION_TOP
                 : Checked(dialog, IDC_POSITION_VERTICAL_CENTER) ? IDC_POSITION_VERTICAL_CENTER
                                                                  : IDC_POSITION_BOTTOM;
  const int across = Checked(dialog, IDC_POSITION_LEFT) ? IDC_POSITION_LEFT
                     : Checked(dialog, IDC_POSITION_HORIZONTAL_CENTER) ? IDC_POSITION_HORIZONTAL_CENTER
                                                                        : IDC_POSITION_RIGHT;
  for (LONG code = 0; code < static_cast<LONG>(sizeof kPlacements / sizeof kPlacements[0]); ++code) {
    if (kPlacements[code].vertical == up && kPlacements[code].horizontal == across) {
      result->positionCode = code;
      break;
    }
  }
  return true;
}

INT_PTR CALLBACK PositionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored first, because filling the controls in Initialise sends WM_COMMAND back to this
    // procedure, which needs the context to handle it.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    if (auto* context = reinterpret_cast<SheetContext*>(lParam)) Initialise(dialog, *context);
    return TRUE;
  }
  SheetContext* context = ContextOf(dialog);
  if (message == WM_NOTIFY && context != nullptr) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    // Other notifications may bring a plain NMHDR, so the code is checked before iDelta is read.
    if (change->hdr.code != UDN_DELTAPOS) return FALSE;
    if (change->hdr.idFrom == kVertical.spinner) Step(dialog, *context, kVertical, change->iDelta);
    if (change->hdr.idFrom == kHorizontal.spinner) Step(dialog, *context, kHorizontal, change->iDelta);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  // Without a context there is nowhere to leave a position, so OK too ends with the code of
  // Cancel.
  if (context == nullptr) {
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
    return TRUE;
  }
  return OnCommand(dialog, *context, LOWORD(wParam), HIWORD(wParam));
}

}  // namespace panelkit
