// The Profiles page in a property sheet with the About page, for a real printer's driver and
// registry, driven headless as a person would: the buttons' rules, the name dialog's rules and
// messages, the questions before a profile is overwritten or deleted, and what loading, applying
// and coming back to the page do.
#include <gtest/gtest.h>
#include <prsht.h>
#include <winuser.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "about_page.h"
#include "installed_printer.h"
#include "modal_run.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "profile_store.h"
#include "profile_test_items.h"
#include "profiles_page.h"
#include "sheet_pages.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;
using namespace profile_test;

constexpr int kSheetTabs = 0x3020;  // the property sheet's tab control
// The order is part of the tests: each ButtonStates literal is read against it. For instance
// {true, false, false, false, false, true} means that just Save and Load Factory are enabled, so a
// button added or moved here changes every such literal.
constexpr int kButtons[] = {IDC_PROFILE_SAVE, IDC_PROFILE_LOAD, IDC_PROFILE_CHANGE, IDC_PROFILE_RENAME,
                            IDC_PROFILE_DELETE, IDC_PROFILE_LOAD_FACTORY};

// Enabled state of kButtons, in their order.
using ButtonStates = std::vector<bool>;

class ProfilesPage : public ui_test::PanelkitStrings {
 protected:
  // The sheet's data is ready but no window is open yet, which lets a test store profiles and
  // change the job or the working settings before it calls Open.
  void SetUp() override {
    PanelkitStrings::SetUp();
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(nullptr, printer_.handle);
    sheet_ = std::make_unique<ProfileSheet>(printer_.handle, items_);
  }
  // The run is dropped before the driver's registry key, since the page inside it works with this
  // printer's stored profiles.
  void TearDown() override {
    run_.reset();
    RemoveDriverKey(printer_.driverName);
  }

  // Shows the two pages as a modal sheet inside ModalRun and waits for its window. The page and
  // header structures are locals of the callback, so they live as long as PropertySheetW is
  // running.
  void Open() {
    run_ = std::make_unique<ModalRun>([this] {
      // Both pages get the same context, which is how a change made while one is in front is seen
      // by the other. The Profiles page is tab 0 and opens first; the About page is tab 1.
      PROPSHEETPAGEW pages[2] = {panelkit::PageDescription(IDD_PROFILES, panelkit::ProfilesPageProc, &Context()),
                                 panelkit::PageDescription(IDD_ABOUT_DOCUMENT, panelkit::AboutPageProc, &Context())};
      PROPSHEETHEADERW header{};
      header.dwSize = sizeof header;
      // Tells PropertySheetW to read ppsp as an array of page structures rather than an array of
      // page handles.
      header.dwFlags = PSH_PROPSHEETPAGE;
      header.pszCaption = u"Printing Preferences";
      header.nPages = 2;
      header.ppsp = pages;
      return PropertySheetW(&header);
    });
    window_ = drive::WaitForWindow(u"Printing Preferences");
    ASSERT_NE(nullptr, window_);
  }

  panelkit::SheetContext& Context() { return *sheet_->context; }
  HWND Control(int id) { return drive::FindControl(window_, id); }
  // Finds and reads the control anew on each call, so the helpers below report the present state
  // and nothing is cached between steps.
  qvx::user::ControlState State(int id) { return drive::ReadControl(Control(id)); }
  std::u16string Shown() { return State(IDC_PROFILE_SHOWN).text; }
  std::vector<std::u16string> Listed() { return State(IDC_PROFILE_LIST).items; }
  std::vector<int> Selected() { return State(IDC_PROFILE_LIST).selected; }
  ButtonStates Buttons() {
    ButtonStates states;
    for (int id : kButtons) states.push_back(State(id).enabled);
    return states;
  }
  void Click(int id) { ASSERT_TRUE(drive::Click(Control(id))); }
  // The index counts in the list's sorted order, not in the order of saving: with "Alpha" and
  // "Board pack" stored, 1 is "Board pack".
  void Select(int index) { ASSERT_TRUE(drive::Choose(Control(IDC_PROFILE_LIST), {index})); }
  // Stores the current items and working settings without the dialog, so the dialog's naming rules
  // do not apply. That is how a test can store "Factory Defaults", a name that the dialog refuses.
  void SaveDirect(const WCHAR* name) {
    ASSERT_TRUE(panelkit::SaveProfile(items_.items, name, printer_.handle, Context()));
  }

  // The message box's text (its longest static) with the button given by name pressed.
  static std::u16string Answer(HWND box, const std::u16string& button) {
    // The longest static is the message; shorter ones, such as the icon's, are passed over.
    std::u16string text;
    for (const auto& control : drive::ReadWindow(box).controls)
      if (control.kind == "static" && control.text.size() > text.size()) text = control.text;
    EXPECT_TRUE(drive::Click(drive::FindControlByName(box, button)));
    return text;
  }

  // The name dialog opened by button (Save or Rename).
  HWND NameDialog(int button) {
    // Save and Rename open a dialog with the same caption, so one wait serves both.
    EXPECT_TRUE(drive::Click(Control(button)));
    return drive::WaitForWindow(u"Save a Personal Profile");
  }
  // Text typed into the dialog's box over what it held.
  static void Retype(HWND dialog, const std::u16string& text) {
    // The old text is selected from its end back to its start and deleted before typing. An empty
    // text just clears the box.
    const HWND box = drive::FindControl(dialog, IDC_PROFILE_NAME_BOX);
    ASSERT_TRUE(drive::Focus(box));
    ASSERT_TRUE(drive::PressKey(box, VK_END));
    ASSERT_TRUE(drive::PressKey(box, VK_HOME, true));
    ASSERT_TRUE(drive::PressKey(box, VK_DELETE));
    if (!text.empty()) {
      ASSERT_TRUE(drive::Type(box, text));
    }
  }
  static bool OkEnabled(HWND dialog) { return drive::ReadControl(drive::FindControl(dialog, IDOK)).enabled; }
  // OK pressed: the refusal's message (the dialog stays), or none when the dialog closed.
  static std::optional<std::u16string> PressOk(HWND dialog) {
    EXPECT_TRUE(drive::Click(drive::FindControl(dialog, IDOK)));
    // The refusal's caption differs from the dialog's, so finding this window means the name was
    // refused. An accepted name has to wait out the limit of 500, which is kept short for that
    // reason.
    if (const HWND box = drive::WaitForWindow(u"Personal Profiles", 500)) return Answer(box, u"OK");
    return std::nullopt;
  }
  void SaveThroughDialog(const std::u16string& name) {
    const HWND dialog = NameDialog(IDC_PROFILE_SAVE);
    ASSERT_NE(nullptr, dialog);
    Retype(dialog, name);
    // No message means the name was accepted, so the profile is stored when this returns.
    ASSERT_EQ(std::nullopt, PressOk(dialog)) << psdriver_test::Narrow(name);
  }
  // Closes the sheet with the named button and collects its result. Cancel's 0 is as good as OK's
  // positive value; just -2 fails the step. Checks on what OK wrote into the job belong after this
  // call.
  void Finish(const char16_t* button) {
    ASSERT_TRUE(drive::Click(drive::FindControlByName(window_, button)));
    ASSERT_NE(-2, run_->Result());
  }

  psdriver_test::InstalledPrinter printer_;
  OptionItems items_;
  std::unique_ptr<ProfileSheet> sheet_;
  std::unique_ptr<ModalRun> run_;
  HWND window_ = nullptr;
};

TEST_F(ProfilesPage, AFirstOpeningShowsTheFactoryDefaultsWithNothingToLoadOrChange) {
  // The profile exists in the store, so the empty list below shows that it is hidden and not
  // merely absent.
  SaveDirect(u"Factory Defaults");
  Open();
  EXPECT_EQ(u"Factory Defaults", Shown());
  EXPECT_TRUE(Listed().empty()) << "the factory profile is never listed";
  // Only Save is enabled: nothing is selected, and the factory defaults are already the shown
  // profile, so there is no point in loading them.
  EXPECT_EQ((ButtonStates{true, false, false, false, false, false}), Buttons());
  EXPECT_FALSE(State(IDC_PROFILE_IMPORT).visible);
  EXPECT_FALSE(State(IDC_PROFILE_EXPORT).visible);
  Finish(u"Cancel");
}

TEST_F(ProfilesPage, ASavedProfileIsListedSelectedAndShownAndOnlyAnotherEntryCanBeLoaded) {
  Open();
  SaveThroughDialog(u"Board pack");
  EXPECT_EQ(std::vector<std::u16string>{u"Board pack"}, Listed());
  EXPECT_EQ(std::vector<int>{0}, Selected());
  EXPECT_EQ(u"Board pack", Shown());
  // The selected entry is also the shown one, so Load, Change, Rename and Delete are off. Load
  // Factory comes on because the shown profile is no longer the factory one.
  EXPECT_EQ((ButtonStates{true, false, false, false, false, true}), Buttons());
  EXPECT_FALSE(panelkit::ProfileNameFree(u"Board pack", printer_.handle));

  // The new profile becomes the shown one and takes index 0, which moves "Board pack" to index 1.
  SaveThroughDialog(u"Alpha");
  Select(1);  // Board pack, sorted after Alpha
  // The selected entry now differs from the shown one, which turns on all six buttons.
  EXPECT_EQ((ButtonStates{true, true, true, true, true, true}), Buttons());
  EXPECT_EQ(0u, sheet_->job.profileApplied) << "saving leaves the job's settings alone";
  Finish(u"Cancel");
}

TEST_F(ProfilesPage, TheNameDialogRefusesNamesInTheOrderOfItsRules) {
  SaveDirect(u"Board pack");
  Open();
  // One dialog serves the whole test, since a refused name leaves it open for the next one.
  const HWND dialog = NameDialog(IDC_PROFILE_SAVE);
  ASSERT_NE(nullptr, dialog);
  // A name that is empty or all spaces never reaches a message, because OK stays disabled.
  EXPECT_FALSE(OkEnabled(dialog)) << "empty";
  Retype(dialog, u"   ");
  EXPECT_FALSE(OkEnabled(dialog)) << "only spaces";

  const std::u16string trailing = u"The name of the profile can not end in a space.  Please enter a name that does not end with spaces.";
  const std::u16string reserved = u"The name of the profile can not be either \"Factory Defaults\" or \"<Unknown Profile>.\"  Please enter another name.";
  const std::u16string characters = u"You can not save a profile with a period, slash, or back slash in the name.  Please enter a name without those characters.";
  struct Refusal {
    std::u16string name;
    std::u16string message;
  };
  // Reserved names are matched whole and without regard to case: "factory defaults" gets the
  // reserved message, while "factory defaults." is another name and falls to the rule on
  // characters. The last entry collides with the stored "Board pack", again in spite of its case.
  for (const Refusal& refusal : {Refusal{u"Board ", trailing}, Refusal{u"factory defaults", reserved},
                                 Refusal{u"<UNKNOWN PROFILE>", reserved}, Refusal{u"factory defaults.", characters},
                                 Refusal{u"v1.2", characters}, Refusal{u"a/b", characters}, Refusal{u"a\\b", characters},
                                 Refusal{u"BOARD PACK", u"\"BOARD PACK\" is already being used for another Personal Profile. Please use a new name."}}) {
    Retype(dialog, refusal.name);
    ASSERT_TRUE(OkEnabled(dialog)) << psdriver_test::Narrow(refusal.name);
    // If the dialog takes a name that it should refuse, the comparison fails with "(accepted)" in
    // the output instead of reading an empty optional.
    EXPECT_EQ(refusal.message, PressOk(dialog).value_or(u"(accepted)")) << psdriver_test::Narrow(refusal.name);
  }
  // Spaces are refused at the end only; a leading one is accepted and kept in the stored name.
  Retype(dialog, u" Leading space");
  EXPECT_EQ(std::nullopt, PressOk(dialog));
  EXPECT_EQ(u" Leading space", Shown());
  Finish(u"Cancel");
}

TEST_F(ProfilesPage, RenamingNeedsANameThatDiffersInMoreThanCaseAndKeepsTheShownName) {
  SaveDirect(u"Board pack");
  sheet_->job.profileName[0] = 0;
  // Ten units are copied and copy adds no terminator, so the name ends there because the rest of
  // the field is zero.
  std::u16string(u"board pack").copy(sheet_->job.profileName, 10);
  Open();
  EXPECT_EQ(u"Board pack", Shown()) << "the job's profile, found without regard to case";
  SaveThroughDialog(u"Alpha");
  // "Alpha" is now shown and sits at 0, so choosing "Board pack" at 1 gives an entry that can be
  // renamed.
  Select(1);
  const HWND dialog = NameDialog(IDC_PROFILE_RENAME);
  ASSERT_NE(nullptr, dialog);
  // The box starts with the selected profile's name, and OK stays off until the name really
  // changes.
  EXPECT_EQ(u"Board pack", drive::ReadControl(drive::FindControl(dialog, IDC_PROFILE_NAME_BOX)).text);
  EXPECT_FALSE(OkEnabled(dialog));
  // A change of case or added spaces at the end count as the same name. The second one would also
  // break the rule on trailing spaces, but with OK disabled no message appears.
  for (const std::u16string same : {u"BOARD PACK", u"Board pack  "}) {
    Retype(dialog, same);
    EXPECT_FALSE(OkEnabled(dialog)) << psdriver_test::Narrow(same);
  }
  Retype(dialog, u"Board pack 2");
  ASSERT_TRUE(OkEnabled(dialog));
  EXPECT_EQ(std::nullopt, PressOk(dialog));
  EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"Board pack 2"}), Listed());
  EXPECT_EQ(u"Alpha", Shown()) << "the shown name does not follow a rename";
  // The old name is free again and the new one taken, so the profile was moved and not copied.
  EXPECT_TRUE(panelkit::ProfileNameFree(u"Board pack", printer_.handle));
  EXPECT_FALSE(panelkit::ProfileNameFree(u"Board pack 2", printer_.handle));
  Finish(u"Cancel");
}

TEST_F(ProfilesPage, OverwritingAndDeletingAskFirstAndNoChangesNothing) {
  SaveDirect(u"Alpha");
  SaveDirect(u"Board pack");
  Open();
  Select(0);  // Alpha; the shown one is Factory Defaults
  // Makes the working settings differ from both stored profiles. Without this, "Alpha" would match
  // before it is overwritten and the checks below would prove nothing.
  Context().workDevmode.watermarksOn = !Context().workDevmode.watermarksOn;

  Click(IDC_PROFILE_CHANGE);
  HWND box = drive::WaitForWindow(u"Personal Profiles");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(u"Are you sure that you want to save your current settings into the existing \"Alpha\" personal profile?",
            Answer(box, u"No"));
  // After No the stored profile still holds the old settings.
  EXPECT_FALSE(panelkit::ProfileMatches(u"Alpha", printer_.handle, Context()));
  Click(IDC_PROFILE_CHANGE);
  box = drive::WaitForWindow(u"Personal Profiles");
  ASSERT_NE(nullptr, box);
  Answer(box, u"Yes");
  EXPECT_TRUE(panelkit::ProfileMatches(u"Alpha", printer_.handle, Context()));
  // Overwriting a profile also makes it the shown one, as saving a new one does.
  EXPECT_EQ(u"Alpha", Shown());

  // "Alpha" is shown now, so "Board pack" is the entry that can be deleted.
  Select(1);
  Click(IDC_PROFILE_DELETE);
  box = drive::WaitForWindow(u"Personal Profiles");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(u"Are you sure that you want to delete the \"Board pack\" personal profile?", Answer(box, u"No"));
  EXPECT_EQ(2u, Listed().size());
  Click(IDC_PROFILE_DELETE);
  box = drive::WaitForWindow(u"Personal Profiles");
  ASSERT_NE(nullptr, box);
  Answer(box, u"Yes");
  EXPECT_EQ(std::vector<std::u16string>{u"Alpha"}, Listed());
  // The shown name turns unknown even though the deleted entry was not the shown one, and the
  // selection falls on the entry that is left.
  EXPECT_EQ(u"<Unknown Profile>", Shown());
  EXPECT_EQ(std::vector<int>{0}, Selected());
  EXPECT_TRUE(panelkit::ProfileNameFree(u"Board pack", printer_.handle));
  Finish(u"Cancel");
}

TEST_F(ProfilesPage, LoadingMarksTheJobAndApplyWritesTheProfilesSettings) {
  // The profile is stored with rotation on and item choice 2, then both are set back, so the
  // values seen after loading can only have come from the profile.
  Context().workDevmode.rotate180 = TRUE;
  items_.items[kPagesPerSheet].Sel = 2;
  SaveDirect(u"Board pack");
  Context().workDevmode.rotate180 = FALSE;
  items_.items[kPagesPerSheet].Sel = 0;
  Open();
  Select(0);
  Click(IDC_PROFILE_LOAD);
  EXPECT_EQ(u"Board pack", std::u16string(sheet_->job.profileName)) << "written into the job at once";
  EXPECT_EQ(1u, sheet_->job.profileApplied);
  // The items change as soon as the profile is loaded, whereas the job's own rotate180 below keeps
  // its old value until the sheet applies.
  EXPECT_EQ(2, items_.items[kPagesPerSheet].Sel);
  EXPECT_TRUE(drive::ReadControl(drive::FindControlByName(window_, u"Apply")).enabled) << "the sheet changed";
  EXPECT_FALSE(sheet_->job.rotate180) << "until Apply";
  // OK applies the sheet first, which copies the working settings into the job.
  Finish(u"OK");
  EXPECT_TRUE(sheet_->job.rotate180);
  EXPECT_EQ(u"Board pack", std::u16string(sheet_->job.profileName));
  EXPECT_EQ(1, Context().applied);
}

TEST_F(ProfilesPage, SettingsChangedElsewhereShowAnUnknownProfileWhenThePageComesBack) {
  SaveDirect(u"Board pack");
  SaveDirect(u"Alpha");
  // Names the job's profile before the sheet opens, so the page starts with "Board pack" and not
  // the factory defaults.
  std::u16string(u"Board pack").copy(sheet_->job.profileName, 10);
  Open();
  EXPECT_EQ(u"Board pack", Shown());
  // Leaves the Profiles page, so that returning to it makes it compare the settings with the shown
  // profile again.
  ASSERT_TRUE(drive::Choose(drive::FindControl(window_, kSheetTabs), {1}));
  Context().workDevmode.watermarksOn = !Context().workDevmode.watermarksOn;
  ASSERT_TRUE(drive::Choose(drive::FindControl(window_, kSheetTabs), {0}));
  EXPECT_EQ(u"<Unknown Profile>", Shown());
  // The selection goes to the first entry, "Alpha", and does not stay on "Board pack" at index 1.
  EXPECT_EQ(std::vector<int>{0}, Selected());
  EXPECT_TRUE(State(IDC_PROFILE_LOAD_FACTORY).enabled);
  Finish(u"OK");
  // The placeholder is written into the job as its profile name, replacing "Board pack".
  EXPECT_EQ(u"<Unknown Profile>", std::u16string(sheet_->job.profileName));
}

TEST_F(ProfilesPage, WithoutPermissionEveryControlIsDisabledAndApplyStillCopies) {
  // Set before Open so that the page finds it when it first sets up its controls.
  Context().noPermission = 1;
  Context().workDevmode.rotate180 = TRUE;
  Open();
  for (int id : kButtons) EXPECT_FALSE(State(id).enabled) << id;
  EXPECT_FALSE(State(IDC_PROFILE_LIST).enabled);
  Finish(u"OK");
  // The missing permission blocks the controls but not the copy of the working settings into the
  // job.
  EXPECT_TRUE(sheet_->job.rotate180);
}

}  // namespace
