// The Manual Color page and its two dialogs in a property sheet with the About page, on a real
// printer's driver, driven headless as a person would: what the lists offer and enable, what the
// dialogs keep or drop, and what reaches the job's record and the sheet's working copy.
#include <gtest/gtest.h>
#include <commctrl.h>
#include <prsht.h>
#include <winbase.h>
#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "manual_color_page.h"
#include "page_sheet_fixture.h"
#include "work_devmode.h"

namespace {

namespace drive = qvx::user::testing;
using qvx::psdriver::PpdModel;

constexpr int kSheetTab = 0x3020;
constexpr int kSliders[] = {IDC_BALANCE_CYAN, IDC_BALANCE_MAGENTA, IDC_BALANCE_YELLOW, IDC_BALANCE_BLACK};

// Values travel in stages that the tests watch one by one: job_ is the record, Open copies it into
// context_->workDevmode, the dialogs keep their choices in context_->colorWork, and Apply or OK
// brings them to job_. A test therefore fills job_ before Open and reads it after Apply or OK.
class ManualColorPage : public ui_test::PageSheet {
 protected:
  void SetUp() override {
    PageSheet::SetUp();
    params_.hOEMHeap = GetProcessHeap();
  }

  // The sheet, its working copy made from the job's record as the sheet's initialisation makes it.
  void Open() {
    // Copied before the sheet exists, so the page finds the working copy filled when it first
    // shows. Each call copies afresh, which lets one test open the sheet several times with other
    // values in job_.
    panelkit::CopyToWorkDevmode(context_.get(), &job_);
    OpenSheet(PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd"), IDD_MANUAL_COLOR,
              panelkit::ManualColorPageProc);
  }

  using PageSheet::Control;
  using PageSheet::State;
  // A Control or State declared here hides the base's functions of that name, so the using lines
  // above bring those back. These two also take the window to search, as a dialog's controls are
  // not the sheet's. Mind the order: Control takes the window first, State takes it last.
  HWND Control(HWND top, int id) { return drive::FindControl(top, id); }
  qvx::user::ControlState State(int id, HWND top) { return drive::ReadControl(Control(top, id)); }
  // The text is turned into an index by searching the list's current items: Auto among Printer
  // Setting, Off, Auto, Manual gives 2. An entry that is not there fails with the list's id. An
  // ASSERT in a helper ends only the helper, so the test itself runs on after such a failure.
  void Choose(int list, const std::u16string& entry, HWND top = nullptr) {
    const HWND control = Control(top != nullptr ? top : sheet_, list);
    const auto items = drive::ReadControl(control).items;
    const auto at = std::find(items.begin(), items.end(), entry);
    ASSERT_NE(items.end(), at) << list;
    ASSERT_TRUE(drive::Choose(control, {static_cast<int>(at - items.begin())}));
  }
  void Click(HWND top, const char16_t* button) { ASSERT_TRUE(drive::Click(drive::FindControlByName(top, button))); }
  bool ApplyEnabled() { return drive::ReadControl(drive::FindControlByName(sheet_, u"Apply")).enabled; }
  void ShowTab(int index) { ASSERT_TRUE(drive::Choose(Control(kSheetTab), {index})); }
  // A dialog of the page opened by its button.
  HWND OpenDialog(int button, const char16_t* caption) {
    // EXPECT, because an ASSERT cannot stand in a function that returns a value. A failed click
    // still goes on to the wait, so callers check the handle for null before using it.
    EXPECT_TRUE(drive::Click(Control(button)));
    return drive::WaitForWindow(caption);
  }
  void Ok() {
    ClickSheet(u"OK");
    ASSERT_EQ(IDOK, run_->Result());
  }
};

TEST_F(ManualColorPage, ListsOfferTheirEntriesInOrderAndManualEnablesItsButton) {
  // 3 is Manual, which is also its index in the list, so the page opens with the correction button
  // enabled and the balance button disabled.
  job_.color.correction = 3;
  Open();
  using Items = std::vector<std::u16string>;
  EXPECT_EQ((Items{u"Printer Setting", u"Off", u"Auto", u"Manual"}), State(IDC_COLOR_CORRECTION).items);
  EXPECT_EQ((Items{u"Printer Setting", u"Manual"}), State(IDC_COLOR_BALANCE).items);
  EXPECT_EQ((Items{u"Printer Setting", u"On", u"Off"}), State(IDC_COLOR_TINTWISE).items);
  EXPECT_EQ(std::vector<int>{3}, State(IDC_COLOR_CORRECTION).selected);
  EXPECT_TRUE(State(IDC_COLOR_CONFIGURE_CORRECTION).enabled);
  EXPECT_FALSE(State(IDC_COLOR_CONFIGURE_BALANCE).enabled);
  // Filling the lists and selecting the stored entries must not count as a change by the user.
  EXPECT_FALSE(ApplyEnabled());

  Choose(IDC_COLOR_CORRECTION, u"Auto");
  EXPECT_FALSE(State(IDC_COLOR_CONFIGURE_CORRECTION).enabled);
  Choose(IDC_COLOR_BALANCE, u"Manual");
  EXPECT_TRUE(State(IDC_COLOR_CONFIGURE_BALANCE).enabled);
  EXPECT_TRUE(ApplyEnabled());
  // Tintwise is the one list here whose index is not its stored value: On is entry 1 but stored as
  // 2, Off is entry 2 but stored as 1. The other two store the index, as Auto gives 2 and Manual
  // balance gives 1.
  Choose(IDC_COLOR_TINTWISE, u"On");
  Ok();
  EXPECT_EQ(2u, job_.color.correction);
  EXPECT_EQ(1u, job_.color.balanceOn);
  EXPECT_EQ(2u, job_.color.tintwise) << "On is stored as 2";
}

TEST_F(ManualColorPage, StoredValuesFindTheirEntryAndUnknownOnesApplyAsPrinterSetting) {
  struct Stored {
    DWORD correction, balanceOn, tintwise;
    std::vector<int> correctionShown, balanceShown, tintwiseShown;
  };
  // Round one stores 1 in all three fields and shows entries 1, 1 and 2, the last because tintwise
  // 1 is Off. The third round's values match no entry, so nothing is selected and OK writes 0 over
  // them.
  for (const Stored& stored : {Stored{1, 1, 1, {1}, {1}, {2}}, Stored{2, 0, 2, {2}, {0}, {1}},
                               Stored{7, 5, 3, {}, {}, {}}}) {
    job_.color.correction = stored.correction;
    job_.color.balanceOn = stored.balanceOn;
    job_.color.tintwise = stored.tintwise;
    Open();
    EXPECT_EQ(stored.correctionShown, State(IDC_COLOR_CORRECTION).selected) << stored.correction;
    EXPECT_EQ(stored.balanceShown, State(IDC_COLOR_BALANCE).selected) << stored.balanceOn;
    EXPECT_EQ(stored.tintwiseShown, State(IDC_COLOR_TINTWISE).selected) << stored.tintwise;
    Ok();
    const bool known = !stored.correctionShown.empty();
    EXPECT_EQ(known ? stored.correction : 0u, job_.color.correction);
    EXPECT_EQ(known ? stored.balanceOn : 0u, job_.color.balanceOn);
    EXPECT_EQ(known ? stored.tintwise : 0u, job_.color.tintwise);
  }
}

TEST_F(ManualColorPage, CorrectionDialogStoresOneCmykChoiceForAllThreeAndReachesTheJobOnlyInManual) {
  job_.color.correction = 3;
  job_.color.rgbImages = 3;
  // Differs from cmykImages, which stays 0, so the single CMYK list reveals which field it reads:
  // entry 0 means the images, entry 1 would mean the text.
  job_.color.cmykText = 1;
  Open();
  HWND dialog = OpenDialog(IDC_COLOR_CONFIGURE_CORRECTION, u"Manual Color Correction Settings");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ((std::vector<std::u16string>{u"Printer Setting", u"sRGB Display", u"sRGB Vivid", u"Vivid", u"Off"}),
            State(IDC_COLOR_RGB_TEXT, dialog).items);
  EXPECT_EQ((std::vector<std::u16string>{u"Printer Setting", u"US CMYK", u"Euro CMYK", u"Vivid CMYK", u"Off"}),
            State(IDC_COLOR_CMYK, dialog).items);
  EXPECT_EQ(std::vector<int>{3}, State(IDC_COLOR_RGB_IMAGES, dialog).selected);
  EXPECT_EQ(std::vector<int>{0}, State(IDC_COLOR_CMYK, dialog).selected) << "shown from the CMYK images";
  Choose(IDC_COLOR_RGB_TEXT, u"sRGB Display", dialog);
  Choose(IDC_COLOR_CMYK, u"Euro CMYK", dialog);
  Click(dialog, u"OK");
  const ColorSettings& work = context_->colorWork;
  EXPECT_EQ(1u, work.rgbText);
  EXPECT_EQ(3u, work.rgbImages);
  EXPECT_EQ((std::vector<DWORD>{2, 2, 2}), (std::vector<DWORD>{work.cmykImages, work.cmykText, work.cmykGraphics}));
  EXPECT_TRUE(ApplyEnabled()) << "OK in the dialog changes the sheet";
  EXPECT_EQ(0u, job_.color.rgbText) << "the job waits for Apply";

  // Chosen again, then the mode turned off: the job keeps its own manual values.
  dialog = OpenDialog(IDC_COLOR_CONFIGURE_CORRECTION, u"Manual Color Correction Settings");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(std::vector<int>{1}, State(IDC_COLOR_RGB_TEXT, dialog).selected) << "the dialog shows colorWork";
  Click(dialog, u"OK");
  // With Off, the manual values must stay out of the job. colorWork holds rgbText 1 and cmykText 2
  // by now, yet the job keeps its own 0 and 1 after Apply.
  Choose(IDC_COLOR_CORRECTION, u"Off");
  ClickSheet(u"Apply");
  EXPECT_EQ(1u, job_.color.correction);
  EXPECT_EQ(0u, job_.color.rgbText);
  EXPECT_EQ(1u, job_.color.cmykText);

  Choose(IDC_COLOR_CORRECTION, u"Manual");
  Ok();
  EXPECT_EQ(3u, job_.color.correction);
  EXPECT_EQ(1u, job_.color.rgbText) << "the dialog's values come back with Manual";
  EXPECT_EQ(2u, job_.color.cmykGraphics);
}

TEST_F(ManualColorPage, BalanceSlidersStepByOneToTheExtremesAndCancelKeepsEverything) {
  job_.color.balanceOn = 1;
  job_.color.balanceMagenta = 2;
  job_.color.balanceBlack = 9;  // a record that escaped validation
  Open();
  HWND dialog = OpenDialog(IDC_COLOR_CONFIGURE_BALANCE, u"Configure Color Balance");
  ASSERT_NE(nullptr, dialog);
  for (int id : kSliders) {
    const HWND slider = Control(dialog, id);
    EXPECT_EQ(-5, SendMessageW(slider, TBM_GETRANGEMIN, 0, 0)) << id;
    EXPECT_EQ(5, SendMessageW(slider, TBM_GETRANGEMAX, 0, 0)) << id;
    EXPECT_EQ(1, SendMessageW(slider, TBM_GETLINESIZE, 0, 0)) << id;
    EXPECT_EQ(1, SendMessageW(slider, TBM_GETPAGESIZE, 0, 0)) << id;
    EXPECT_EQ(12, SendMessageW(slider, TBM_GETNUMTICS, 0, 0)) << "a tick at every value, " << id;
  }
  EXPECT_EQ(2, State(IDC_BALANCE_MAGENTA, dialog).position);
  EXPECT_EQ(5, State(IDC_BALANCE_BLACK, dialog).position) << "held within the range";

  const ColorSettings before = context_->colorWork;
  ASSERT_TRUE(drive::Focus(Control(dialog, IDC_BALANCE_CYAN)));
  ASSERT_TRUE(drive::PressKey(Control(dialog, IDC_BALANCE_CYAN), VK_LEFT));
  // For a slider, Choose takes the position itself rather than an index, so negative numbers are
  // valid.
  ASSERT_TRUE(drive::Choose(Control(dialog, IDC_BALANCE_YELLOW), {-3}));
  Click(dialog, u"Cancel");
  EXPECT_EQ(0, std::memcmp(&before, &context_->colorWork, sizeof before)) << "Cancel keeps colorWork";
  EXPECT_FALSE(ApplyEnabled()) << "Cancel leaves the sheet unchanged";

  dialog = OpenDialog(IDC_COLOR_CONFIGURE_BALANCE, u"Configure Color Balance");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(0, State(IDC_BALANCE_CYAN, dialog).position);
  const HWND cyan = Control(dialog, IDC_BALANCE_CYAN);
  ASSERT_TRUE(drive::Focus(cyan));
  // Seven presses on a range that ends five below 0: cyan reaches -5 and the last two presses must
  // leave it there.
  for (int press = 0; press < 7; ++press) ASSERT_TRUE(drive::PressKey(cyan, VK_PRIOR));
  const HWND magenta = Control(dialog, IDC_BALANCE_MAGENTA);
  ASSERT_TRUE(drive::Focus(magenta));
  // Right and Page Down each raise the value by one, so magenta goes from its stored 2 to 3 and
  // then to 4.
  ASSERT_TRUE(drive::PressKey(magenta, VK_RIGHT));
  ASSERT_TRUE(drive::PressKey(magenta, VK_NEXT));
  ASSERT_TRUE(drive::Choose(Control(dialog, IDC_BALANCE_YELLOW), {-3}));
  Click(dialog, u"OK");
  Ok();
  EXPECT_EQ(-5, job_.color.balanceCyan) << "the lowest";
  EXPECT_EQ(4, job_.color.balanceMagenta);
  EXPECT_EQ(-3, job_.color.balanceYellow);
  // Nobody moved this slider: the stored 9 was held to 5 when the dialog opened, and OK stores
  // what the slider shows.
  EXPECT_EQ(5, job_.color.balanceBlack) << "the highest";
}

// The working copy, which the Profiles page copies into the job after this page's Apply and saves
// in profiles, holds what this page shows; a profile loaded into it shows on this page.
TEST_F(ManualColorPage, WorkingCopyFollowsThePageAndTheJobKeepsItsValuesThroughTheProfilesCopy) {
  Open();
  Choose(IDC_COLOR_TINTWISE, u"On");
  Choose(IDC_COLOR_BALANCE, u"Manual");
  HWND dialog = OpenDialog(IDC_COLOR_CONFIGURE_BALANCE, u"Configure Color Balance");
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(drive::Choose(Control(dialog, IDC_BALANCE_YELLOW), {-3}));
  Click(dialog, u"OK");
  // Leaving the page for the other tab writes its values, the dialog's included, to the working
  // copy but not yet to the job.
  ShowTab(1);
  EXPECT_EQ(2u, context_->workDevmode.color.tintwise);
  EXPECT_EQ(1u, context_->workDevmode.color.balanceOn);
  EXPECT_EQ(-3, context_->workDevmode.color.balanceYellow);
  EXPECT_EQ(0u, job_.color.tintwise) << "the job waits for Apply";

  // A profile loaded meanwhile, as the Profiles page loads it into the working copy.
  ColorSettings profile{};
  // tintwise 1 is Off, entry 2. The fields left zero matter too: balanceOn 0 has to take its list
  // back to Printer Setting and disable the button that Manual had enabled.
  profile.correction = 2;
  profile.tintwise = 1;
  context_->workDevmode.color = profile;
  ShowTab(0);
  EXPECT_EQ(std::vector<int>{2}, State(IDC_COLOR_CORRECTION).selected);
  EXPECT_EQ(std::vector<int>{2}, State(IDC_COLOR_TINTWISE).selected);
  EXPECT_EQ(std::vector<int>{0}, State(IDC_COLOR_BALANCE).selected);
  EXPECT_FALSE(State(IDC_COLOR_CONFIGURE_BALANCE).enabled);

  Choose(IDC_COLOR_TINTWISE, u"On");
  // OK must update the working copy as well as the job, because the copy that follows overwrites
  // the job from it. Had the working copy kept the profile's tintwise 1, the job would fall back
  // from 2 to 1.
  Ok();
  panelkit::CopyFromWorkDevmode(context_.get());  // the Profiles page's Apply
  EXPECT_EQ(2u, job_.color.correction);
  EXPECT_EQ(2u, job_.color.tintwise);
}

TEST_F(ManualColorPage, WithoutPermissionEverythingIsDisabledAndWithoutTheRecordThePageIsInert) {
  job_.color.correction = 3;
  params_.dwFlags = DM_NOPERMISSION;
  context_->noPermission = 1;
  Open();
  for (int id : {IDC_COLOR_CORRECTION, IDC_COLOR_CONFIGURE_CORRECTION, IDC_COLOR_BALANCE, IDC_COLOR_TINTWISE})
    EXPECT_FALSE(State(id).enabled) << id;
  EXPECT_EQ(std::vector<int>{3}, State(IDC_COLOR_CORRECTION).selected);
  Ok();
  run_.reset();

  context_->noPermission = 0;
  // With no printer handle the page comes up without its record: the lists stay empty, the button
  // opens no dialog, and OK leaves the 3 and the 2 in the job.
  params_.hPrinter = nullptr;
  job_.color.tintwise = 2;
  Open();
  EXPECT_TRUE(State(IDC_COLOR_CORRECTION).items.empty());
  ASSERT_TRUE(drive::Click(Control(IDC_COLOR_CONFIGURE_CORRECTION)));
  EXPECT_EQ(nullptr, drive::WaitForWindow(u"Manual Color Correction Settings", 200)) << "no dialog";
  Ok();
  EXPECT_EQ(3u, job_.color.correction) << "an inert page writes nothing";
  EXPECT_EQ(2u, job_.color.tintwise);
}

}  // namespace
