// The profile import and export wizard, driven headless as a person would: what each page checks
// when it is left, the messages it shows, and what the wizard hands back.
#include <gtest/gtest.h>
#include <winuser.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "installed_printer.h"
#include "modal_run.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "profile_store.h"
#include "profile_test_items.h"
#include "profile_wizard.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;
using namespace profile_test;

// A visible top-level window captioned caption other than except, waited for a while.
HWND OtherWindow(const std::u16string& caption, HWND except) {
  // EnumWindows takes a plain callback, so the lambda captures nothing and reaches its inputs and
  // its result through this struct, passed as the LPARAM.
  struct Search {
    std::u16string caption;
    HWND except;
    HWND found;
  };
  // At most 100 rounds with a 20 ms sleep after each miss, so a window that never comes costs
  // about two seconds before nullptr is returned.
  for (int tries = 0; tries < 100; ++tries) {
    Search search{caption, except, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* wanted = reinterpret_cast<Search*>(parameter);
          WCHAR text[256] = {};
          GetWindowTextW(window, text, 256);
          // The wizard and the message boxes it raises can carry the same caption, so without the
          // except test the wizard itself would be found.
          if (window != wanted->except && IsWindowVisible(window) && wanted->caption == text) wanted->found = window;
          // Returning FALSE stops the enumeration at the first match.
          return wanted->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

class ProfileWizardTest : public ui_test::PanelkitStrings {
 protected:
  // The printer comes before the sheet, which is built on its handle. The test suffix goes into
  // the folder's name to keep one run's files apart from another's.
  void SetUp() override {
    PanelkitStrings::SetUp();
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(nullptr, printer_.handle);
    sheet_ = std::make_unique<ProfileSheet>(printer_.handle, items_);
    folder_ = std::filesystem::temp_directory_path() / ("profile-wizard-" + psdriver_test::TestSuffix());
    std::filesystem::create_directories(folder_);
  }
  // The wizard's run ends first, because its callback works on sheet_ and fields_ and the wizard
  // may still refer to files in the folder.
  void TearDown() override {
    run_.reset();
    std::filesystem::remove_all(folder_);
    RemoveDriverKey(printer_.driverName);
  }

  // Runs the wizard through ModalRun so that the test can go on and press its buttons. The
  // callback turns the wizard's answer into 1 for finished and 0 for cancelled, which the tests
  // read from Result().
  void Start(panelkit::ProfileWizard kind, const char16_t* caption) {
    run_ = std::make_unique<ModalRun>(
        [this, kind] { return panelkit::RunProfileWizard(nullptr, kind, *sheet_->context, &fields_) ? 1 : 0; });
    wizard_ = drive::WaitForWindow(caption);
    ASSERT_NE(nullptr, wizard_);
  }
  // Replaces what the box holds: the caret goes to the end, Home selects back to the start and
  // Delete clears it. An empty text therefore leaves an empty box, with nothing typed.
  void Fill(int id, const std::u16string& text) {
    const HWND box = drive::FindControl(wizard_, id);
    ASSERT_TRUE(drive::Focus(box));
    ASSERT_TRUE(drive::PressKey(box, VK_END));
    ASSERT_TRUE(drive::PressKey(box, VK_HOME, true));
    ASSERT_TRUE(drive::PressKey(box, VK_DELETE));
    if (!text.empty()) {
      ASSERT_TRUE(drive::Type(box, text));
    }
  }
  void Press(const char16_t* button) { ASSERT_TRUE(drive::Click(drive::FindControlByName(wizard_, button))); }
  // Tells the pages apart by a control that belongs to one of them: the browse button stands for
  // the file page, the short name box for the description page.
  bool Showing(int id) { return drive::ReadControl(drive::FindControl(wizard_, id)).visible; }
  // The message box captioned caption: its text, with the button given by name pressed.
  std::u16string Answer(const std::u16string& caption, const std::u16string& button) {
    // Passing wizard_ as the exception matters when the box shares the wizard's caption.
    const HWND box = OtherWindow(caption, wizard_);
    EXPECT_NE(nullptr, box) << psdriver_test::Narrow(caption);
    if (box == nullptr) return {};
    // A message box may have other statics, such as the one for its icon, so the longest text is
    // taken as the message.
    std::u16string text;
    for (const auto& control : drive::ReadWindow(box).controls)
      if (control.kind == "static" && control.text.size() > text.size()) text = control.text;
    EXPECT_TRUE(drive::Click(drive::FindControlByName(box, button)));
    return text;
  }
  std::u16string Path(const std::string& name) { return psdriver_test::Wide((folder_ / name).string()); }

  psdriver_test::InstalledPrinter printer_;
  // The sheet's context works on these items, so they are declared before sheet_ and outlive it.
  OptionItems items_;
  std::unique_ptr<ProfileSheet> sheet_;
  // Filled by the wizard; the tests read it after Result().
  panelkit::ProfileWizardFields fields_{};
  std::filesystem::path folder_;
  std::unique_ptr<ModalRun> run_;
  HWND wizard_ = nullptr;
};

TEST_F(ProfileWizardTest, ExportAsksBeforeEmptyingAFileAndNeedsADescription) {
  // The temporary stream closes at the end of the statement, so the four bytes are on disk before
  // the wizard looks at the file.
  std::ofstream(folder_ / "kept.dcf") << "kept";
  Start(panelkit::ProfileWizard::Export, u"Personal Profiles - Export");
  Fill(IDC_PROFILE_FILE, Path("kept.dcf"));
  Press(u"Next >");
  EXPECT_EQ(u"File \"" + Path("kept.dcf") + u"\" already exists. Are you sure you want to overwrite the existing file?",
            Answer(u"Personal Profiles - Export", u"No"));
  EXPECT_TRUE(Showing(IDC_PROFILE_BROWSE)) << "the file page stays";
  EXPECT_EQ(4u, std::filesystem::file_size(folder_ / "kept.dcf"));

  // The page is still the file page, so the same question comes again. This time Yes empties the
  // file on leaving the page, before Finish is pressed: its size goes from 4 to 0.
  Press(u"Next >");
  Answer(u"Personal Profiles - Export", u"Yes");
  EXPECT_EQ(0u, std::filesystem::file_size(folder_ / "kept.dcf"));
  EXPECT_TRUE(Showing(IDC_PROFILE_SHORT_NAME));
  Press(u"Finish");
  EXPECT_EQ(u"You have to give same name for this Exported Profile.", Answer(u"Personal Profiles - Export", u"OK"));
  Fill(IDC_PROFILE_SHORT_NAME, u"Board papers");
  Fill(IDC_PROFILE_LONG_DESCRIPTION, u"Four up");
  Press(u"Finish");
  EXPECT_EQ(1, run_->Result());
  EXPECT_EQ(Path("kept.dcf"), std::u16string(fields_.file));
  EXPECT_EQ(u"Board papers", std::u16string(fields_.name));
  EXPECT_EQ(u"Four up", std::u16string(fields_.description));
}

TEST_F(ProfileWizardTest, ExportToAFolderThatIsNotThereIsRefused) {
  Start(panelkit::ProfileWizard::Export, u"Personal Profiles - Export");
  // The subfolder "missing" is never created, so the file cannot be opened for writing.
  Fill(IDC_PROFILE_FILE, Path("missing/board.dcf"));
  Press(u"Next >");
  // A position of 0 means that the message starts with this sentence; what follows it is not
  // checked.
  EXPECT_EQ(0u, Answer(u"Personal Profiles - Export", u"OK").find(u"The filename you entered could not be opened."));
  EXPECT_TRUE(Showing(IDC_PROFILE_BROWSE));
  Press(u"Cancel");
  EXPECT_EQ(0, run_->Result());
}

TEST_F(ProfileWizardTest, ImportNeedsAReadableFileAndAFreeName) {
  // Takes the name "Board pack" beforehand, so that the wizard has something to collide with.
  ASSERT_TRUE(panelkit::SaveProfile(items_.items, u"Board pack", printer_.handle, *sheet_->context));
  std::ofstream(folder_ / "board.dcf") << "format = 1\n";
  Start(panelkit::ProfileWizard::Import, u"Personal Profiles - Import");
  Fill(IDC_PROFILE_FILE, Path("missing.dcf"));
  Press(u"Next >");
  EXPECT_EQ(0u, Answer(u"Personal Profiles - Import", u"OK").find(u"The filename you entered could not be found."));
  EXPECT_TRUE(Showing(IDC_PROFILE_BROWSE));

  Fill(IDC_PROFILE_FILE, Path("board.dcf"));
  Press(u"Next >");
  EXPECT_TRUE(Showing(IDC_PROFILE_SHORT_NAME));
  // The context receives at most the first 127 units of the path. Cutting the expected value too
  // lets the test pass under a long temporary folder.
  EXPECT_EQ(Path("board.dcf").substr(0, 127), std::u16string(sheet_->context->wizardFile));
  Press(u"Finish");
  EXPECT_EQ(u"You have to give same name for this Exported Profile.", Answer(u"Personal Profiles - Import", u"OK"));
  // Differs from the stored "Board pack" in case alone and is still refused. This message comes
  // under the caption "Personal Profiles", not the wizard's.
  Fill(IDC_PROFILE_SHORT_NAME, u"BOARD PACK");
  Press(u"Finish");
  EXPECT_EQ(u"\"BOARD PACK\" is already being used for another Personal Profile. Please use a new name.",
            Answer(u"Personal Profiles", u"OK"));
  Fill(IDC_PROFILE_SHORT_NAME, u"Board pack 2");
  Press(u"Finish");
  EXPECT_EQ(1, run_->Result());
  EXPECT_EQ(u"Board pack 2", std::u16string(fields_.name));
  EXPECT_TRUE(panelkit::ProfileNameFree(u"Board pack 2", printer_.handle)) << "the wizard itself stores nothing";
}

}  // namespace
