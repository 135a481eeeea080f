// The error box with which a page or dialog refuses an entry: it shows with the module's message,
// and shows all the same when the module lacks the text, so a refusal is never silent; then the
// control to mend has the focus.
#include <gtest/gtest.h>
#include <winuser.h>

#include <string>

#include "dialog_items.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "modal_run.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;

// The child control's id. It is given to the edit field at creation and to ShowErrorBox as the
// control to focus.
constexpr int kBox = 1001;
// An id for which the module has no string.
constexpr UINT kAbsentText = 0xFFF0;

class ErrorBox : public ui_test::PanelkitStrings {};

TEST_F(ErrorBox, ShowsWithOrWithoutItsTextAndThenFocusesTheControl) {
  const struct {
    UINT message;
    std::u16string shown;
  } cases[] = {{IDS_ERROR_OFFSET_VALUE, u"Please specify a proper decimal value for the offsets."},
               {kAbsentText, u""}};
  for (const auto& each : cases) {
    // ShowErrorBox does not return until its box is closed, so it runs inside ModalRun while the
    // test body finds the box and clicks OK. The windows are created in there too, because focus
    // belongs to the thread that owns them.
    ModalRun run([&] {
      const HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                         nullptr, nullptr, nullptr);
      const HWND box = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, owner,
                                       reinterpret_cast<HMENU>(kBox), nullptr, nullptr);
      const HWND other = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 40, 80, 20, owner, nullptr,
                                         nullptr, nullptr);
      // Focus starts on the other field, so finding it on box afterwards proves that ShowErrorBox
      // moved it.
      SetFocus(other);
      panelkit::ShowErrorBox(owner, each.message, kBox);
      // Read before the owner is destroyed, since destroying the windows takes the focus away.
      const bool focused = GetFocus() == box;
      DestroyWindow(owner);
      return static_cast<INT_PTR>(focused);
    });
    const HWND shown = drive::WaitForWindow(u"Error", 2000);
    ASSERT_NE(nullptr, shown) << each.message;
    bool found = false;
    for (const auto& control : drive::ReadWindow(shown).controls)
      if (control.kind == "static" && control.text == each.shown) found = true;
    EXPECT_TRUE(found) << each.message;
    ASSERT_TRUE(drive::Click(drive::FindControlByName(shown, u"OK")));
    // The lambda returns focused as a number, so 1 means that the field had the focus.
    EXPECT_EQ(1, run.Result()) << each.message;
  }
}

TEST_F(ErrorBox, LoadTextLeavesNoStaleTextWhenTheModuleLacksIt) {
  // The buffer starts with a text so that a failed load can be seen to empty it.
  WCHAR text[32] = u"stale";
  EXPECT_FALSE(panelkit::LoadText(kAbsentText, text, 32));
  EXPECT_EQ(std::u16string(), text);
  EXPECT_TRUE(panelkit::LoadText(IDS_ERROR_OFFSET_VALUE, text, 32));
  // The buffer of 32 takes 31 characters and the terminator, and the expected text is exactly 31
  // long.
  EXPECT_EQ(std::u16string(u"Please specify a proper decimal"), text) << "cut to the buffer";
}

}  // namespace
