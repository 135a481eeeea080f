/*
 * Ties the four combo boxes of the correction dialog to six colour fields through a pair of
 * functions. The shared ColorWorkDialogMessage calls Show when the dialog opens and Store only on
 * OK, so nothing here deals with single messages or with the context.
 */
#include "color_correction_dialog.h"

#include <winuser.h>

#include "color_lists.h"
#include "color_work_dialog.h"
#include "panelkit_ids.h"

namespace panelkit {

namespace {

void Show(HWND dialog, const ColorSettings& work) {
  const struct {
    int list;
    DWORD value;
  } rgb[] = {{IDC_COLOR_RGB_IMAGES, work.rgbImages}, {IDC_COLOR_RGB_TEXT, work.rgbText}, {IDC_COLOR_RGB_GRAPHICS, work.rgbGraphics}};
  for (const auto& entry : rgb) {
    const HWND list = GetDlgItem(dialog, entry.list);
    FillColorList(list, kRgbEntries);
    // A value that has no entry leaves the list unselected, and Store then reads it back as 0.
    SelectByValue(list, entry.value);
  }
  const HWND cmyk = GetDlgItem(dialog, IDC_COLOR_CMYK);
  FillColorList(cmyk, kCmykEntries);
  // Only cmykImages decides what is shown; differing text and graphics values do not appear, and
  // OK overwrites them with this choice.
  SelectByValue(cmyk, work.cmykImages);
}

// One choice covers CMYK images, text and graphics alike.
void Store(HWND dialog, ColorSettings& work) {
  work.rgbImages = SelectedValue(GetDlgItem(dialog, IDC_COLOR_RGB_IMAGES));
  work.rgbText = SelectedValue(GetDlgItem(dialog, IDC_COLOR_RGB_TEXT));
  work.rgbGraphics = SelectedValue(GetDlgItem(dialog, IDC_COLOR_RGB_GRAPHICS));
  const DWORD cmyk = SelectedValue(GetDlgItem(dialog, IDC_COLOR_CMYK));
  work.cmykImages = cmyk;
  work.cmykText = cmyk;
  work.cmykGraphics = cmyk;
}

}  // namespace

INT_PTR CALLBACK ColorCorrectionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr ColorWorkDialog kDialog{Show, Store};
  return ColorWorkDialogMessage(kDialog, dialog, message, wParam, lParam);
}

}  // namespace panelkit
