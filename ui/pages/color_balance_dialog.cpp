/*
 * Runs the color balance dialog, whose sliders each edit one field of a ColorSettings record. One
 * table ties controls to fields, so Show and Store walk the same pairs and cannot disagree.
 * Message handling is left to ColorWorkDialogMessage, which receives both as callbacks.
 */
#include "color_balance_dialog.h"

#include <commctrl.h>
#include <winuser.h>

#include "color_work_dialog.h"
#include "panelkit_ids.h"

namespace panelkit {

namespace {

constexpr int kLowest = -5;
constexpr int kHighest = 5;

struct Slider {
  int id;
  // A pointer to member, so one loop can reach a different field of whichever record it is given.
  LONG ColorSettings::*field;
};

constexpr Slider kSliders[] = {{IDC_BALANCE_CYAN, &ColorSettings::balanceCyan},
                               {IDC_BALANCE_MAGENTA, &ColorSettings::balanceMagenta},
                               {IDC_BALANCE_YELLOW, &ColorSettings::balanceYellow},
                               {IDC_BALANCE_BLACK, &ColorSettings::balanceBlack}};

// Whole steps for the arrow and page keys, a tick at every value.
void Show(HWND dialog, const ColorSettings& work) {
  for (const Slider& slider : kSliders) {
    const HWND control = GetDlgItem(dialog, slider.id);
    // The range travels as two 16-bit halves, the lowest value in its two's complement.
    SendMessageW(control, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(kLowest), kHighest));
    SendMessageW(control, TBM_SETLINESIZE, 0, 1);
    SendMessageW(control, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(control, TBM_SETTICFREQ, 1, 0);
    // Set after the range: a trackbar keeps its position within its range, and the default of 0 to
    // 100 would turn -3 into 0.
    SendMessageW(control, TBM_SETPOS, TRUE, work.*slider.field);
  }
}

void Store(HWND dialog, ColorSettings& work) {
  for (const Slider& slider : kSliders)
    work.*slider.field = static_cast<LONG>(SendDlgItemMessageW(dialog, slider.id, TBM_GETPOS, 0, 0));
}

}  // namespace

INT_PTR CALLBACK ColorBalanceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr ColorWorkDialog kDialog{Show, Store};
  return ColorWorkDialogMessage(kDialog, dialog, message, wParam, lParam);
}

}  // namespace panelkit
