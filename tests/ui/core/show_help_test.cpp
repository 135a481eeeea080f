// Help from a page: the sheet moved so that its right edge is the desktop's middle and the help
// viewer of the same width beside it; paths that name no help file do nothing.
#include <gtest/gtest.h>
#include <htmlhelp.h>
#include <winuser.h>

#include <filesystem>
#include <string>

#include "show_help.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;

// GetWindowPlacement requires length to be set before the call. The rectangle is the window's
// restored position, so a minimized or maximized state would not change it.
RECT NormalPosition(HWND window) {
  WINDOWPLACEMENT place{};
  place.length = sizeof(place);
  EXPECT_TRUE(GetWindowPlacement(window, &place));
  return place.rcNormalPosition;
}

// Top 50 and height 400 are the same for each window made here, and the tests vary only left and
// width. The caller destroys the window.
HWND TopWindow(const char16_t* caption, int left, int width) {
  return CreateWindowExW(0, u"#32770", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, left, 50, width, 400, nullptr,
                         nullptr, nullptr, nullptr);
}

TEST(PlaceHelpBesideSheet, SheetRightEdgeAtTheMiddleAndHelpBesideIt) {
  // The expected edges below are worked out for a desktop 1280 wide, whose middle is 640. On
  // another width they would mean nothing, so the test stops here.
  ASSERT_EQ(1280, NormalPosition(GetDesktopWindow()).right - NormalPosition(GetDesktopWindow()).left);
  // Width 500 fits left of the middle: 640 - 500 = 140, and the help spans 640 to 1140. Width 700
  // would start at 640 - 700 = -60, so the sheet is held at 0 and ends at 700. The help then
  // begins at 700 and is cut at the desktop's edge, 1280, instead of reaching 1400.
  const struct {
    int width;
    LONG sheetLeft, sheetRight, helpLeft, helpRight;
  } cases[] = {{500, 140, 640, 640, 1140}, {700, 0, 700, 700, 1280}};
  for (const auto& c : cases) {
    const HWND sheet = TopWindow(u"Sheet", 300, c.width);
    const HWND help = TopWindow(u"Help", 10, 200);
    panelkit::PlaceHelpBesideSheet(sheet, help);
    const RECT s = NormalPosition(sheet), h = NormalPosition(help);
    EXPECT_EQ(c.sheetLeft, s.left) << c.width;
    EXPECT_EQ(c.sheetRight, s.right) << c.width;
    EXPECT_EQ(50, s.top);
    EXPECT_EQ(c.helpLeft, h.left) << c.width;
    EXPECT_EQ(c.helpRight, h.right) << c.width;
    EXPECT_EQ(s.top, h.top);
    EXPECT_EQ(s.bottom, h.bottom);
    DestroyWindow(help);
    DestroyWindow(sheet);
  }
}

TEST(ShowHelp, CompiledHelpOpensBesideThePagesSheet) {
  const std::filesystem::path file = std::filesystem::path(PANELKIT_PATH).parent_path() / "panelkit.chm";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the build has no help file (chmcmd missing)";
  const HWND sheet = TopWindow(u"Office Printing Preferences", 400, 500);
  // ShowHelp gets this child page, not the sheet, yet it is the sheet whose position must change:
  // its right edge goes from 900 to 640.
  const HWND page = CreateWindowExW(0, u"#32770", u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, sheet, nullptr, nullptr,
                                    nullptr);
  const std::string path = file.string();
  panelkit::ShowHelp(page, std::u16string(path.begin(), path.end()).c_str());
  const HWND help = drive::WaitForWindow(u"Printing preferences and printer properties - Help", 2000);
  ASSERT_NE(nullptr, help);
  EXPECT_EQ(640, NormalPosition(sheet).right);
  EXPECT_EQ(640, NormalPosition(help).left);
  const qvx::user::ControlState topics = drive::ReadControl(drive::FindControl(help, 100));
  EXPECT_NE(topics.items.end(), std::find(topics.items.begin(), topics.items.end(), u"Layout"));
  DestroyWindow(help);
  DestroyWindow(sheet);
}

TEST(ShowHelp, NoHelpFileOrAnUnknownKindDoesNothing) {
  const HWND sheet = TopWindow(u"Lonely sheet", 400, 500);
  const RECT before = NormalPosition(sheet);
  panelkit::ShowHelp(sheet, nullptr);
  panelkit::ShowHelp(sheet, u"/drivers/readme.txt");
  panelkit::ShowHelp(sheet, u"/drivers/old.hlp");
  EXPECT_EQ(before.left, NormalPosition(sheet).left);
  // This wait runs its full length whenever the test passes, so it is kept short.
  EXPECT_EQ(nullptr, drive::WaitForWindow(u"Help", 100));
  DestroyWindow(sheet);
}

}  // namespace
