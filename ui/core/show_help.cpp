/*
 * Opens a help file in the viewer its name calls for and, for compiled HTML help, lines the viewer
 * up beside the property sheet. The HTML viewer is loaded at run time, so a system without it
 * merely shows no help.
 */
#include "show_help.h"

#include <htmlhelp.h>
#include <winbase.h>
#include <winuser.h>

#include <string_view>

namespace panelkit {

namespace {

// The viewer's module, loaded on first use and kept for the life of the process.
PFNHTMLHELPW HtmlHelpEntry() {
  static PFNHTMLHELPW entry = nullptr;
  // A failed load leaves entry null, so the next request tries again.
  if (entry == nullptr)
    if (const HMODULE viewer = LoadLibraryW(HTMLHELP_MODULE))
      entry = reinterpret_cast<PFNHTMLHELPW>(GetProcAddress(viewer, "HtmlHelpW"));
  return entry;
}

}  // namespace

void ShowHelp(HWND page, const WCHAR* helpFile) {
  if (helpFile == nullptr) return;
  const std::u16string_view path(helpFile);
  if (path.find(u".chm") != std::u16string_view::npos) {
    const PFNHTMLHELPW htmlHelp = HtmlHelpEntry();
    if (htmlHelp == nullptr) return;
    if (const HWND help = htmlHelp(page, helpFile, HH_DISPLAY_INDEX, 0))
      PlaceHelpBesideSheet(GetAncestor(page, GA_ROOT), help);
  } else if (path.find(u".hlp") != std::u16string_view::npos) {
    WinHelpW(page, helpFile, HELP_FINDER, 0);
  }
}

void PlaceHelpBesideSheet(HWND sheet, HWND help) {
  WINDOWPLACEMENT sheetPlace{}, helpPlace{}, desktopPlace{};
  sheetPlace.length = helpPlace.length = desktopPlace.length = sizeof(WINDOWPLACEMENT);
  if (!GetWindowPlacement(sheet, &sheetPlace) || !GetWindowPlacement(help, &helpPlace) ||
      !GetWindowPlacement(GetDesktopWindow(), &desktopPlace))
    return;
  RECT& s = sheetPlace.rcNormalPosition;
  const RECT& desktop = desktopPlace.rcNormalPosition;
  const LONG width = s.right - s.left;
  // On a desktop 1920 wide, a sheet of 500 starts at 960 - 500 = 460 and ends at 960; one of 1100
  // would start at -140 and is put at 0.
  const LONG left = (desktop.right - desktop.left) / 2 - width;
  s.left = left < 0 ? 0 : left;
  s.right = s.left + width;
  sheetPlace.showCmd = SW_SHOWNA;
  sheetPlace.flags = 0;

  RECT& h = helpPlace.rcNormalPosition;
  h.left = s.right;
  h.top = s.top;
  h.bottom = s.bottom;
  // Beside that sheet of 1100, the help window would end at 2200 and is cut to 1920.
  h.right = s.right + width > desktop.right ? desktop.right : s.right + width;
  helpPlace.showCmd = SW_SHOW;
  helpPlace.flags = 0;

  SetWindowPlacement(sheet, &sheetPlace);
  SetWindowPlacement(help, &helpPlace);
}

}  // namespace panelkit
