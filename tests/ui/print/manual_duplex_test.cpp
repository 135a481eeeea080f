// The manual-duplex prompt: dialog 110 ends only through its OK button; where no display shows
// the process's windows its words go to standard error and it ends at once.
#include <gtest/gtest.h>
#include <winuser.h>

#include "manual_duplex.h"
#include "modal_run.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;

class ManualDuplexPrompt : public ui_test::PanelkitStrings {};

TEST_F(ManualDuplexPrompt, EndsOnlyWithOk) {
  ModalRun run([] {
    return DialogBoxParamW(panelkit::ModuleInstance(), MAKEINTRESOURCEW(IDD_MANUAL_DUPLEX), nullptr,
                           panelkit::ManualDuplexDialogProc, 0);
  });
  const HWND prompt = drive::WaitForWindow(u"Manual Duplex");
  ASSERT_NE(nullptr, prompt);
  ASSERT_TRUE(drive::PressKey(prompt, VK_ESCAPE));
  EXPECT_FALSE(run.Ended(200));
  ASSERT_TRUE(drive::Click(drive::FindControl(prompt, IDOK)));
  EXPECT_EQ(IDOK, run.Result());
}

TEST_F(ManualDuplexPrompt, WithoutADisplayItsWordsGoToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(IDOK, panelkit::ShowManualDuplexPrompt(nullptr));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("Manual Duplex: ")) << said;
  EXPECT_NE(std::string::npos, said.find("turn the stack over")) << said;
  EXPECT_EQ(std::string::npos, said.find("OK\n")) << said;
}

}  // namespace
