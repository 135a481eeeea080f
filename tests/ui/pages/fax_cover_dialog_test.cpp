// The fax cover page dialog (template 130) on a sheet's context, driven headless: its groups
// follow the three boxes, OK stores only the chosen blocks, Cancel stores nothing.
#include <gtest/gtest.h>
#include <winuser.h>

#include <cstring>
#include <memory>
#include <string>

#include "fax_cover_dialog.h"
#include "modal_run.h"
#include "module_state.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "psdriver/core_ui.h"
#include "sheet_context.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;

// The labels and fields that are enabled and disabled together with the sender box.
constexpr int kSenderGroup[] = {IDC_COVER_SENDER_NAME_LABEL,    IDC_COVER_SENDER_NAME,    IDC_COVER_SENDER_COMPANY_LABEL,
                                IDC_COVER_SENDER_COMPANY,       IDC_COVER_SENDER_ADDRESS_LABEL, IDC_COVER_SENDER_ADDRESS,
                                IDC_COVER_SENDER_FAX_LABEL,     IDC_COVER_SENDER_FAX,     IDC_COVER_SENDER_VOICE_LABEL,
                                IDC_COVER_SENDER_VOICE,         IDC_COVER_SENDER_EMAIL_LABEL, IDC_COVER_SENDER_EMAIL};

// Gives each test a context with both device mode records behind sheetParams, which the dialog
// needs in order to work. The fixture keeps ownership of the records and the context, and the
// dialog gets pointers, so tests can change the records before Open and inspect coverWork after
// the dialog has closed.
class FaxCoverDialog : public ui_test::PanelkitStrings {
 protected:
  void SetUp() override {
    PanelkitStrings::SetUp();
    params_.pOEMDM = &job_;
    params_.pPublicDM = &public_;
    context_->sheetParams = &params_;
    context_->coreUi = qvx::psdriver::CoreUiHelper();
    std::u16string(u"Sam Sender").copy(context_->coverWork.senderName, 10);
    std::u16string(u"Old comment").copy(context_->coverWork.comments, 11);
  }
  // Ends the run while context_, which the dialog was given, still exists.
  void TearDown() override { run_.reset(); }

  // DialogBoxParamW returns only when the dialog ends, so it runs inside ModalRun and the test
  // drives the window meanwhile. The context travels as the dialog's LPARAM and may be null. A
  // test that opens a second dialog must have closed the first.
  void Open(panelkit::SheetContext* context) {
    run_ = std::make_unique<ModalRun>([context] {
      return DialogBoxParamW(panelkit::ModuleInstance(), MAKEINTRESOURCEW(IDD_FAX_COVER), nullptr,
                             panelkit::FaxCoverDialogProc, reinterpret_cast<LPARAM>(context));
    });
    dialog_ = drive::WaitForWindow(u"Enter Fax Cover Page Information");
    ASSERT_NE(nullptr, dialog_);
  }
  HWND Control(int id) { return drive::FindControl(dialog_, id); }
  qvx::user::ControlState State(int id) { return drive::ReadControl(Control(id)); }
  void Click(int id) { ASSERT_TRUE(drive::Click(Control(id))); }

  PluginDevmode job_{};
  DEVMODEW public_{};
  OEMUIPSPARAM params_{};
  std::unique_ptr<panelkit::SheetContext> context_ = std::make_unique<panelkit::SheetContext>();
  std::unique_ptr<ModalRun> run_;
  HWND dialog_ = nullptr;
};

TEST_F(FaxCoverDialog, GroupsAndOkFollowTheThreeBoxes) {
  // The boxes are bits: 1 is the recipient, 2 the sender and 4 the comments. 5 therefore checks
  // the first and the third.
  context_->coverWork.coverParts = 5;
  Open(context_.get());
  EXPECT_EQ(BST_CHECKED, State(IDC_COVER_RECIPIENT_PART).checked);
  EXPECT_EQ(BST_UNCHECKED, State(IDC_COVER_SENDER_PART).checked);
  EXPECT_EQ(BST_CHECKED, State(IDC_COVER_COMMENTS_PART).checked);
  for (int id : kSenderGroup) EXPECT_FALSE(State(id).enabled) << id;
  EXPECT_TRUE(State(IDC_COVER_COMMENTS).enabled);
  EXPECT_TRUE(State(IDOK).enabled);
  EXPECT_EQ(u"Sam Sender", State(IDC_COVER_SENDER_NAME).text);

  Click(IDC_COVER_RECIPIENT_PART);
  Click(IDC_COVER_COMMENTS_PART);
  EXPECT_FALSE(State(IDOK).enabled) << "no block chosen";
  EXPECT_FALSE(State(IDC_COVER_COMMENTS).enabled);
  EXPECT_FALSE(State(IDC_COVER_COMMENTS_GROUP).enabled);
  Click(IDC_COVER_SENDER_PART);
  EXPECT_TRUE(State(IDOK).enabled);
  for (int id : kSenderGroup) EXPECT_TRUE(State(id).enabled) << id;
  Click(IDCANCEL);
  EXPECT_EQ(IDCANCEL, run_->Result());
  // The boxes stood at sender only when Cancel came, which would have been 2, so the old 5 shows
  // that nothing was written.
  EXPECT_EQ(5u, context_->coverWork.coverParts) << "Cancel stores nothing";
}

TEST_F(FaxCoverDialog, OkStoresTheChosenBlocksWithinTheirLimits) {
  // 0x10 belongs to none of the three boxes and is there to see whether OK preserves it.
  context_->coverWork.coverParts = 0x10 | 2;
  // Empties the comment set by the fixture, so that the stored text is what gets typed below.
  context_->coverWork.comments[0] = 0;
  Open(context_.get());
  const HWND address = Control(IDC_COVER_SENDER_ADDRESS);
  ASSERT_TRUE(drive::Type(address, std::u16string(60, u'a')));
  // The field itself stops at 45 of the 60 characters, before OK is clicked.
  EXPECT_EQ(45u, drive::ReadControl(address).text.size());
  Click(IDC_COVER_COMMENTS_PART);
  std::u16string comments = u"line one\r\nline two";
  // The beginning is 18 characters long, so 1023 - 18 + 5 = 1010 more make 1028, five beyond the
  // limit.
  comments += std::u16string(1023 - comments.size() + 5, u'c');
  ASSERT_TRUE(drive::Type(Control(IDC_COVER_COMMENTS), u"line one"));
  // The line break is entered with the Return key, so the text is typed in two pieces around it.
  // substr(10) skips the eight characters of the first line and the two of the break.
  ASSERT_TRUE(drive::PressKey(Control(IDC_COVER_COMMENTS), VK_RETURN));
  ASSERT_TRUE(drive::Type(Control(IDC_COVER_COMMENTS), comments.substr(10)));
  Click(IDOK);
  EXPECT_EQ(IDOK, run_->Result());
  const panelkit::FaxCoverPart& cover = context_->coverWork;
  EXPECT_EQ(0x10u | 2 | 4, cover.coverParts) << "bits beyond the three are kept";
  EXPECT_EQ(std::u16string(45, u'a'), std::u16string(cover.senderAddress));
  EXPECT_EQ(u"Sam Sender", std::u16string(cover.senderName));
  const std::u16string stored(cover.comments);
  // The line break counts as two characters towards the limit of 1023.
  EXPECT_EQ(1023u, stored.size());
  EXPECT_EQ(0u, stored.find(u"line one\r\nline two")) << "the typed line break is kept";
}

TEST_F(FaxCoverDialog, OkWithTheSenderUncheckedKeepsTheSenderTexts) {
  // 3 is recipient and sender. Unchecking the sender leaves 1, and the typed Junior must be
  // dropped because its block is no longer chosen.
  context_->coverWork.coverParts = 3;
  Open(context_.get());
  ASSERT_TRUE(drive::Type(Control(IDC_COVER_SENDER_NAME), u" Junior"));
  Click(IDC_COVER_SENDER_PART);
  Click(IDOK);
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(1u, context_->coverWork.coverParts);
  EXPECT_EQ(u"Sam Sender", std::u16string(context_->coverWork.senderName));
}

TEST_F(FaxCoverDialog, WithoutAUsableContextItOnlyCloses) {
  // A missing public device mode is enough to make the context unusable, even with the other
  // pointers still set.
  params_.pPublicDM = nullptr;
  context_->coverWork.coverParts = 0;
  Open(context_.get());
  // In a usable context this click would choose a block and so enable OK.
  Click(IDC_COVER_RECIPIENT_PART);
  EXPECT_FALSE(State(IDOK).enabled) << "the boxes do nothing";
  Click(IDCANCEL);
  EXPECT_EQ(IDCANCEL, run_->Result());
  EXPECT_EQ(0u, context_->coverWork.coverParts);

  // Without any context the dialog must still open, with its fields empty.
  Open(nullptr);
  EXPECT_EQ(u"", State(IDC_COVER_SENDER_NAME).text);
  // Closing the window itself has to end the dialog just as the Cancel button does.
  ASSERT_TRUE(drive::Close(dialog_));
  EXPECT_EQ(IDCANCEL, run_->Result());
}

}  // namespace
