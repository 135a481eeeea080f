// The Watermark page in a property sheet with the About page, and the two pick lists it opens, on
// a real printer's driver and the current user's watermark library, driven headless as a person
// would: what the page shows for a stored choice, the checks when it is left, what reaches the
// working copy and the job's record, and removing and choosing stored watermarks.
#include <gtest/gtest.h>
#include <prsht.h>
#include <winreg.h>
#include <winuser.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "activation_context.h"
#include "devmode_defaults.h"
#include "installed_printer.h"
#include "modal_run.h"
#include "panelkit_ids.h"
#include "page_sheet_fixture.h"
#include "psdriver/core_ui.h"
#include "sheet_context.h"
#include "user/window_testing.h"
#include "watermark_list.h"
#include "watermark_page.h"
#include "watermark_pick_lists.h"
#include "watermark_store.h"

namespace {

namespace drive = qvx::user::testing;
using qvx::psdriver::PpdModel;

// The Apply button belongs to the property sheet and not to the page, but `State` searches from
// the sheet's window and so finds it by this id.
constexpr int kApplyButton = 0x3021;
// Not indexed by the stored order. The record uses 0 for none, 1 for all pages, 2 for odd and
// even, and 3 for first and other, while here the button for first comes before the one for odd.
constexpr int kOrderButtons[] = {IDC_WATERMARK_ORDER_NONE, IDC_WATERMARK_ORDER_ALL, IDC_WATERMARK_ORDER_FIRST,
                                 IDC_WATERMARK_ORDER_ODD};
// The controls that are disabled together when "no watermarks" is chosen.
constexpr int kSelectionAndPlacement[] = {IDC_WATERMARK_SELECTION_GROUP, IDC_WATERMARK_FIRST_LABEL,
                                          IDC_WATERMARK_FIRST_LIST,      IDC_WATERMARK_OTHER_LABEL,
                                          IDC_WATERMARK_OTHER_LIST,      IDC_WATERMARK_PLACEMENT_GROUP,
                                          IDC_WATERMARK_UNDER,           IDC_WATERMARK_OVER};

// Makes a string of the buffer up to its terminator, so that `EXPECT_EQ` compares characters and
// not addresses.
std::u16string Text(const WCHAR* text) { return text; }

// A stored watermark whose text tells it apart from the defaults.
WatermarkSpec Record(const std::u16string& name) {
  WatermarkSpec record{};
  SetWatermarkDefaults(&record);
  // Clears both buffers whole: `copy` writes no terminator, and the rest of a longer default text
  // would otherwise remain. Tests also compare whole records byte by byte, which needs the same
  // bytes after the terminators too.
  std::memset(record.name, 0, sizeof record.name);
  std::memset(record.text, 0, sizeof record.text);
  name.copy(record.name, 127);
  (u"text of " + name).copy(record.text, 127);
  record.angle = 30.0;
  return record;
}

// Writes a choice into the job's record as if it had been saved earlier, so call it before `Open`,
// which copies the record for the page. An empty name stands for no watermark and shows as
// "(None)". The names need not be in the library.
void Choose(PluginDevmode& job, DWORD order, const std::u16string& first, const std::u16string& other) {
  job.watermarksOn = 1;
  job.watermarkOrder = order;
  job.watermarkFirst = Record(first);
  job.watermarkOther = Record(other);
}

// A test sets up `job_`, calls `Open`, drives the sheet and then reads the outcome. Leaving the
// page writes to `workDevmode` in the context, and OK or Apply carries the choice on to `job_`.
// The library is separate from both: adding, editing and removing change it at once, whatever the
// sheet's own buttons do later.
class WatermarkPage : public ui_test::PageSheet {
 protected:
  // A failed assertion in the base `SetUp` returns only from that function, so it is checked here
  // before the printer is used. The loop reads the library again after each deletion and takes its
  // first name; a deletion that fails has to stop it, or it would meet the same name for ever.
  void SetUp() override {
    PageSheet::SetUp();
    if (HasFatalFailure()) return;
    params_.hOEMHeap = heap_;
    // Whatever the driver's installation left in the library goes; each test stores its own.
    for (std::u16string name = Stored().empty() ? u"" : Stored().front(); !name.empty();
         name = Stored().empty() ? u"" : Stored().front())
      ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, name.c_str()));
    // The storing order matters: the lists show "Draft", "Confidential", "Memo" in this order, and
    // tests compare against it.
    for (const char16_t* name : {u"Draft", u"Confidential", u"Memo"}) Store(name);
  }
  void TearDown() override {
    // The base goes first, because it ends the sheet's run, and the sheet's parameters still hold
    // the heap until then.
    PageSheet::TearDown();
    HeapDestroy(heap_);
  }

  void Store(const std::u16string& name) {
    const WatermarkSpec record = Record(name);
    ASSERT_TRUE(panelkit::SaveWatermark(printer_.handle, &record));
  }
  // Reads the library through a list box that is never shown, filled by `FillWatermarkList`. The
  // box has no sort style, so the names come in the order in which they are added, and an index
  // into the result can be used as an index into the dialogs' lists.
  std::vector<std::u16string> Stored() {
    const HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(nullptr, list);
    panelkit::FillWatermarkList(printer_.handle, list);
    std::vector<std::u16string> names;
    for (LRESULT i = 0, count = SendMessageW(list, LB_GETCOUNT, 0, 0); i < count; ++i) {
      // Room for the longest name the tests store, 127 characters, and its terminator.
      WCHAR name[128] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      names.emplace_back(name);
    }
    DestroyWindow(list);
    return names;
  }

  // The sheet with the page, from the job's record as the sheet would copy it.
  void Open() {
    // The order is held a second time outside the working copy, so both are set before the sheet
    // starts and the page reads them.
    context_->workDevmode = job_;
    context_->watermarkOrder = job_.watermarkOrder;
    OpenSheet(PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd"), IDD_WATERMARK,
              panelkit::WatermarkPageProc);
  }

  std::vector<int> Selected(int id) { return State(id).selected; }
  // The list's entry of that text chosen as a person clicks it.
  void Pick(int list, const std::u16string& name) {
    const auto items = State(list).items;
    const auto at = std::find(items.begin(), items.end(), name);
    ASSERT_NE(items.end(), at) << psdriver_test::Narrow(name);
    ASSERT_TRUE(drive::Choose(Control(list), {static_cast<int>(at - items.begin())}));
  }
  // "(no selection)" means that no entry, or more than one, is selected. It is not the same as
  // "(None)", which is a real entry of the list.
  std::u16string SelectedName(int list) {
    const auto state = State(list);
    return state.selected.size() == 1 ? state.items[static_cast<size_t>(state.selected[0])] : u"(no selection)";
  }
  // Returns the first checked button, or 0 when none is.
  int CheckedOrder() {
    for (int id : kOrderButtons)
      if (State(id).checked == BST_CHECKED) return id;
    return 0;
  }
  bool ApplyEnabled() { return State(kApplyButton).enabled; }
  // The box's text selected and deleted, then text typed.
  static void Retype(HWND box, const std::u16string& text) {
    ASSERT_TRUE(drive::Focus(box));
    ASSERT_TRUE(drive::PressKey(box, VK_END));
    ASSERT_TRUE(drive::PressKey(box, VK_HOME, true));
    ASSERT_TRUE(drive::PressKey(box, VK_DELETE));
    ASSERT_TRUE(drive::Type(box, text));
  }
  // "Add Watermark..." with a name and text typed into the editor, then OK.
  void AddInEditor(const std::u16string& name, const std::u16string& text) {
    ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_ADD_BUTTON)));
    const HWND editor = drive::WaitForWindow(u"Add Watermark");
    ASSERT_NE(nullptr, editor);
    Retype(drive::FindControl(editor, IDC_EDIT_NAME), name);
    Retype(drive::FindControl(editor, IDC_EDIT_TEXT), text);
    ASSERT_TRUE(drive::Click(drive::FindControlByName(editor, u"OK")));
    // Looks with a wait of 0, so the editor must already be gone. One that refused the name or the
    // text would still be found here.
    ASSERT_EQ(nullptr, drive::WaitForWindow(u"Add Watermark", 0));
  }
  // "Edit Watermark...", the stored name chosen in the list, then OK in the editor, renamed when
  // a new name is given.
  void EditInEditor(const std::u16string& name, const std::optional<std::u16string>& renamed) {
    // Goes through two dialogs, the pick list and then the editor. The entry's index comes from
    // `Stored`, which has the same order as the pick list.
    ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_EDIT_BUTTON)));
    const HWND pick = drive::WaitForWindow(u"Select a Watermark to Edit");
    ASSERT_NE(nullptr, pick);
    const auto names = Stored();
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(names.end(), at);
    ASSERT_TRUE(drive::Choose(drive::FindControl(pick, IDC_PICK_EDIT_LIST), {static_cast<int>(at - names.begin())}));
    ASSERT_TRUE(drive::Click(drive::FindControlByName(pick, u"OK")));
    const HWND editor = drive::WaitForWindow(u"Edit Watermark");
    ASSERT_NE(nullptr, editor);
    // Checks that the editor opened on the chosen entry before anything is changed in it.
    EXPECT_EQ(name, drive::ReadControl(drive::FindControl(editor, IDC_EDIT_NAME)).text);
    if (renamed) Retype(drive::FindControl(editor, IDC_EDIT_NAME), *renamed);
    ASSERT_TRUE(drive::Click(drive::FindControlByName(editor, u"OK")));
    ASSERT_EQ(nullptr, drive::WaitForWindow(u"Edit Watermark", 0));
  }
  // OK pressed; the error box's text when one came (closed again), else none.
  std::optional<std::u16string> OkAndError() {
    // No error is also what comes back when the sheet stays open without a box, so tests that
    // expect success check `run_->Result()` afterwards.
    ClickSheet(u"OK");
    if (run_->Ended(300)) return std::nullopt;
    return Answer(u"Error", u"OK");
  }

  // Passed to the page as `hOEMHeap`; created with each test object and destroyed in `TearDown`.
  HANDLE heap_ = HeapCreate(0, 0, 0);

 public:
  // The text of the message box with that caption, answered with the button; none when no box came.
  static std::optional<std::u16string> Answer(const std::u16string& caption, const std::u16string& button) {
    // Waits for the box, since it may come up a little after the click that causes it.
    const HWND box = drive::WaitForWindow(caption, 2000);
    if (box == nullptr) return std::nullopt;
    // The message is the box's longest text; its icon has a short one of its own.
    std::u16string text;
    // The text has to be read before the button is pressed, as the box is gone afterwards.
    for (const auto& control : drive::ReadWindow(box).controls)
      if (control.kind == "static" && control.text.size() > text.size()) text = control.text;
    EXPECT_TRUE(drive::Click(drive::FindControlByName(box, button)));
    return text;
  }
};

// A stored order, whether the second watermark has been deleted since, and what the page must show
// for it. `otherEnabled` counts only while watermarks are on; with none chosen both lists are
// disabled anyway.
struct ShownCase {
  const char* what;
  DWORD order;
  bool otherDeleted;
  int checked;
  std::u16string firstLabel, otherLabel, firstSelected, otherSelected;
  bool otherEnabled;
};

class WatermarkPageShows : public WatermarkPage, public testing::WithParamInterface<ShownCase> {};

TEST_P(WatermarkPageShows, TheStoredChoice) {
  const ShownCase& shown = GetParam();
  Choose(job_, shown.order, u"Draft", u"Confidential");
  // Deleted after the job's record has named it, so the record points to an entry the library no
  // longer has.
  if (shown.otherDeleted) {
    ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, u"Confidential"));
  }
  Open();
  EXPECT_EQ(shown.checked, CheckedOrder());
  EXPECT_EQ(shown.firstLabel, State(IDC_WATERMARK_FIRST_LABEL).text);
  EXPECT_EQ(shown.otherLabel, State(IDC_WATERMARK_OTHER_LABEL).text);
  EXPECT_EQ(shown.firstSelected, SelectedName(IDC_WATERMARK_FIRST_LIST));
  EXPECT_EQ(shown.otherSelected, SelectedName(IDC_WATERMARK_OTHER_LIST));
  const bool off = shown.checked == IDC_WATERMARK_ORDER_NONE;
  for (int id : kSelectionAndPlacement) {
    const bool other = id == IDC_WATERMARK_OTHER_LABEL || id == IDC_WATERMARK_OTHER_LIST;
    // With watermarks off all eight controls are disabled. With them on, the second label and list
    // follow `otherEnabled` and the rest are enabled: for all pages the first list is enabled and
    // the second is not.
    EXPECT_EQ(!off && (!other || shown.otherEnabled), State(id).enabled) << id;
  }
  for (int id : kOrderButtons) EXPECT_TRUE(State(id).enabled) << id;
  // Both lists start with "(None)", so a stored name stands one place lower here than in `Stored`.
  std::vector<std::u16string> listed{u"(None)"};
  for (const std::u16string& name : Stored()) listed.push_back(name);
  EXPECT_EQ(listed, State(IDC_WATERMARK_FIRST_LIST).items);
  EXPECT_EQ(listed, State(IDC_WATERMARK_OTHER_LIST).items);
  EXPECT_EQ(BST_CHECKED, State(IDC_WATERMARK_UNDER).checked);
  // Filling the controls when the page opens must not count as a change.
  EXPECT_FALSE(ApplyEnabled());
  ClickSheet(u"Cancel");
}

// The two cases with a deleted second watermark differ only in the order. For 3 the second one is
// needed, so the page falls back to none and drops the first choice as well, although "Draft" is
// still stored. For 1 the second is not looked at, and "Draft" stays chosen.
INSTANTIATE_TEST_SUITE_P(
    Orders, WatermarkPageShows,
    testing::Values(
        ShownCase{"first and other", 3, false, IDC_WATERMARK_ORDER_FIRST, u"First &Page", u"Other Page&s", u"Draft",
                  u"Confidential", true},
        ShownCase{"odd and even", 2, false, IDC_WATERMARK_ORDER_ODD, u"Odd &Pages", u"Even Page&s", u"Draft",
                  u"Confidential", true},
        ShownCase{"all pages", 1, false, IDC_WATERMARK_ORDER_ALL, u"All &Pages", u"Other Page&s", u"Draft", u"(None)",
                  false},
        ShownCase{"a chosen watermark deleted", 3, true, IDC_WATERMARK_ORDER_NONE, u"First &Page", u"Other Page&s",
                  u"(None)", u"(None)", false},
        ShownCase{"all pages ignores a deleted other", 1, true, IDC_WATERMARK_ORDER_ALL, u"All &Pages",
                  u"Other Page&s", u"Draft", u"(None)", false}));

TEST_F(WatermarkPage, LeavingWithoutAWatermarkIsRefusedUntilOneIsChosen) {
  Choose(job_, 1, u"", u"");
  Open();
  EXPECT_EQ(u"(None)", SelectedName(IDC_WATERMARK_FIRST_LIST));
  EXPECT_EQ(u"Please select at least one watermark.", OkAndError().value_or(u"(no error)")) << "all pages";
  // For all pages the focus goes to the first list, the only one in use; for first and other,
  // below, it goes to the second.
  EXPECT_TRUE(State(IDC_WATERMARK_FIRST_LIST).focused);
  EXPECT_FALSE(run_->Ended(0));

  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_ORDER_FIRST)));
  EXPECT_EQ(u"Please select at least one watermark.", OkAndError().value_or(u"(no error)")) << "first and other";
  EXPECT_TRUE(State(IDC_WATERMARK_OTHER_LIST).focused);
  // The page now shows first and other, order 3, but the working copy still has the 1 it was
  // opened with.
  EXPECT_EQ(1u, context_->workDevmode.watermarkOrder) << "nothing stored while refused";

  // "(None)" for the first page with a watermark for the others is a choice.
  Pick(IDC_WATERMARK_OTHER_LIST, u"Draft");
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(1, job_.watermarksOn);
  EXPECT_EQ(3u, job_.watermarkOrder);
  EXPECT_EQ(u"", Text(job_.watermarkFirst.name));
  const WatermarkSpec draft = Record(u"Draft");
  // The job receives the full record from the library and not just the chosen name. The byte
  // comparison works because `SetUp` stored a record built by the same `Record` function.
  EXPECT_EQ(0, std::memcmp(&draft, &job_.watermarkOther, sizeof draft)) << "the stored record, whole";
}

// The job starts with "Draft" as its second watermark. Once all pages is chosen, that record is
// not kept but reset to the defaults with an empty name.
TEST_F(WatermarkPage, AllPagesNeverReadsTheSecondListAndPlacementIsStored) {
  Choose(job_, 3, u"Memo", u"Draft");
  Open();
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_ORDER_ALL)));
  EXPECT_EQ(u"All &Pages", State(IDC_WATERMARK_FIRST_LABEL).text);
  EXPECT_FALSE(State(IDC_WATERMARK_OTHER_LIST).enabled);
  EXPECT_TRUE(ApplyEnabled());
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_OVER)));
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(1u, job_.watermarkOrder);
  EXPECT_EQ(u"Memo", Text(job_.watermarkFirst.name));
  EXPECT_EQ(u"text of Memo", Text(job_.watermarkFirst.text));
  WatermarkSpec defaults;
  SetWatermarkDefaults(&defaults);
  EXPECT_EQ(u"", Text(job_.watermarkOther.name));
  EXPECT_EQ(Text(defaults.text), Text(job_.watermarkOther.text));
  EXPECT_EQ(defaults.angle, job_.watermarkOther.angle);
  EXPECT_EQ(1, job_.watermarkOverPage);
}

TEST_F(WatermarkPage, NoWatermarksSurvivesAnotherPageAndReachesTheWorkingCopy) {
  Choose(job_, 2, u"Draft", u"Memo");
  job_.watermarkOverPage = 1;
  Open();
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_ORDER_NONE)));
  EXPECT_FALSE(State(IDC_WATERMARK_FIRST_LIST).enabled);
  EXPECT_FALSE(State(IDC_WATERMARK_OVER).enabled);
  // The label goes from the odd pages' text to the first page's, the text the page shows when no
  // order is in use.
  EXPECT_EQ(u"First &Page", State(IDC_WATERMARK_FIRST_LABEL).text);
  // Selects the sheet's second tab, the About page. Leaving the Watermark page is what writes its
  // controls into the working copy.
  ASSERT_TRUE(drive::Choose(sheet_, {1}));
  EXPECT_EQ(0, context_->workDevmode.watermarksOn) << "what the Profiles page would save";
  EXPECT_EQ(0u, context_->workDevmode.watermarkOrder);
  EXPECT_EQ(1, context_->workDevmode.watermarkOverPage) << "placement kept while watermarks are off";
  // Coming back, the page must show what was written on leaving, not the order 2 it was first
  // opened with.
  ASSERT_TRUE(drive::Choose(sheet_, {0}));
  EXPECT_EQ(IDC_WATERMARK_ORDER_NONE, CheckedOrder());
  EXPECT_EQ(u"(None)", SelectedName(IDC_WATERMARK_FIRST_LIST));
  EXPECT_EQ(BST_CHECKED, State(IDC_WATERMARK_OVER).checked);
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(0, job_.watermarksOn);
  EXPECT_EQ(1, job_.watermarkOverPage);
}

// The open list still has "Memo" selected, so the check for a choice passes and no error box
// comes. The record can no longer be read when the choice is stored, and the job ends with
// watermarks off instead of a name without a record.
TEST_F(WatermarkPage, AWatermarkGoneBeforeApplyTurnsWatermarksOff) {
  Choose(job_, 1, u"Memo", u"");
  Open();
  ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, u"Memo"));  // by another sheet
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(0, job_.watermarksOn);
  EXPECT_EQ(0u, job_.watermarkOrder);
}

TEST_F(WatermarkPage, ChoosingInAListEnablesApply) {
  Choose(job_, 2, u"Draft", u"Memo");
  Open();
  EXPECT_FALSE(ApplyEnabled());
  Pick(IDC_WATERMARK_FIRST_LIST, u"Confidential");
  EXPECT_TRUE(ApplyEnabled());
  // Apply writes to the job while the sheet stays open, so `job_` can be checked before Cancel.
  ClickSheet(u"Apply");
  EXPECT_EQ(u"Confidential", Text(job_.watermarkFirst.name));
  EXPECT_EQ(u"Memo", Text(job_.watermarkOther.name));
  EXPECT_FALSE(ApplyEnabled());
  ClickSheet(u"Cancel");
}

// The page reads its lists again when the Remove dialog closes. A choice still in the library is
// selected again, and one that is gone becomes "(None)", which counts as a change and enables
// Apply.
TEST_F(WatermarkPage, RemovingTheChosenWatermarksFallsBackToNone) {
  Choose(job_, 3, u"Draft", u"Memo");
  Open();
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_REMOVE_BUTTON)));
  const HWND dialog = drive::WaitForWindow(u"Select Watermark(s) to Remove");
  ASSERT_NE(nullptr, dialog);
  const HWND list = drive::FindControl(dialog, IDC_REMOVE_LIST);
  const auto names = Stored();
  ASSERT_TRUE(drive::Choose(list, {static_cast<int>(std::find(names.begin(), names.end(), u"Memo") - names.begin())}));
  ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDC_REMOVE_CHOSEN)));
  // Only checks that the question came, and answers it; its wording is checked in the pick list
  // tests.
  EXPECT_TRUE(Answer(u"Warning", u"Yes"));
  ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDCANCEL)));
  EXPECT_EQ(u"Draft", SelectedName(IDC_WATERMARK_FIRST_LIST)) << "still stored";
  EXPECT_EQ(u"(None)", SelectedName(IDC_WATERMARK_OTHER_LIST)) << "removed";
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_EQ((std::vector<std::u16string>{u"(None)", u"Draft", u"Confidential"}), State(IDC_WATERMARK_OTHER_LIST).items);
  EXPECT_TRUE(State(IDC_WATERMARK_EDIT_BUTTON).enabled);

  // The rest, all at once: the page has nothing left to edit or remove.
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_REMOVE_BUTTON)));
  const HWND again = drive::WaitForWindow(u"Select Watermark(s) to Remove");
  ASSERT_NE(nullptr, again);
  // The two names left, "Draft" and "Confidential".
  ASSERT_TRUE(drive::Choose(drive::FindControl(again, IDC_REMOVE_LIST), {0, 1}));
  ASSERT_TRUE(drive::Click(drive::FindControl(again, IDC_REMOVE_CHOSEN)));
  EXPECT_TRUE(Answer(u"Warning", u"Yes"));
  ASSERT_TRUE(drive::Click(drive::FindControl(again, IDCANCEL)));
  EXPECT_EQ(std::vector<std::u16string>{u"(None)"}, State(IDC_WATERMARK_FIRST_LIST).items);
  EXPECT_FALSE(State(IDC_WATERMARK_EDIT_BUTTON).enabled);
  EXPECT_FALSE(State(IDC_WATERMARK_REMOVE_BUTTON).enabled);
  // The Remove button that opened the dialog is now disabled and can no longer hold the focus, so
  // it moves to the one button of the three that still works.
  EXPECT_TRUE(State(IDC_WATERMARK_ADD_BUTTON).focused);
  // The order is still first and other, but both lists are at "(None)". The person has to choose
  // no watermarks before the sheet closes.
  EXPECT_EQ(u"Please select at least one watermark.", OkAndError().value_or(u"(no error)"));
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_ORDER_NONE)));
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(0, job_.watermarksOn);
}

TEST_F(WatermarkPage, AnEmptyLibraryDisablesEditAndRemoveUntilAWatermarkIsAdded) {
  // Goes over one copy of the names, so deleting entries does not disturb the loop.
  for (const std::u16string& name : Stored()) ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, name.c_str()));
  Open();
  EXPECT_EQ(std::vector<std::u16string>{u"(None)"}, State(IDC_WATERMARK_FIRST_LIST).items);
  EXPECT_FALSE(State(IDC_WATERMARK_EDIT_BUTTON).enabled);
  EXPECT_FALSE(State(IDC_WATERMARK_REMOVE_BUTTON).enabled);
  EXPECT_TRUE(State(IDC_WATERMARK_ADD_BUTTON).enabled);
  // Adding the first entry enables Edit and Remove again without reopening the sheet.
  AddInEditor(u"Internal", u"For staff");
  EXPECT_EQ((std::vector<std::u16string>{u"(None)", u"Internal"}), State(IDC_WATERMARK_FIRST_LIST).items);
  EXPECT_TRUE(State(IDC_WATERMARK_EDIT_BUTTON).enabled);
  EXPECT_TRUE(State(IDC_WATERMARK_REMOVE_BUTTON).enabled);
  ClickSheet(u"Cancel");
}

TEST_F(WatermarkPage, AddingAppendsToBothListsAndChangesNoChoice) {
  Choose(job_, 2, u"Draft", u"Memo");
  Open();
  // Taken before the addition, so that the expected list is the old one with the new name at its
  // end.
  const auto before = State(IDC_WATERMARK_OTHER_LIST).items;
  AddInEditor(u"A much longer watermark name than the others", u"For staff");
  for (int list : {IDC_WATERMARK_FIRST_LIST, IDC_WATERMARK_OTHER_LIST}) {
    auto expected = before;
    expected.push_back(u"A much longer watermark name than the others");
    EXPECT_EQ(expected, State(list).items) << list;
  }
  EXPECT_EQ(u"Draft", SelectedName(IDC_WATERMARK_FIRST_LIST));
  EXPECT_EQ(u"Memo", SelectedName(IDC_WATERMARK_OTHER_LIST));
  // Adding changes the library and not the job's choice, so there is nothing to apply.
  EXPECT_FALSE(ApplyEnabled());
  const HWND first = Control(IDC_WATERMARK_FIRST_LIST);
  // The long name needs a wider scroll range. Both lists hold the same names and must end up with
  // the same width.
  EXPECT_EQ(SendMessageW(first, LB_GETHORIZONTALEXTENT, 0, 0), panelkit::WatermarkNameExtent(first, 44));
  EXPECT_EQ(SendMessageW(first, LB_GETHORIZONTALEXTENT, 0, 0),
            SendMessageW(Control(IDC_WATERMARK_OTHER_LIST), LB_GETHORIZONTALEXTENT, 0, 0));
  ClickSheet(u"Cancel");
  // Cancel drops only what the sheet itself holds. The new entry was saved by the editor's own OK
  // and must still be there once the sheet has ended.
  EXPECT_TRUE(run_->Ended(5000));
  EXPECT_TRUE(panelkit::WatermarkExists(printer_.handle, u"A much longer watermark name than the others"))
      << "the editor saved it";
}

TEST_F(WatermarkPage, EditingAChosenWatermarkEnablesApplyAndARenameIsReselected) {
  Choose(job_, 3, u"Draft", u"Memo");
  Open();
  EditInEditor(u"Confidential", std::nullopt);
  EXPECT_FALSE(ApplyEnabled()) << "not a chosen one";
  EditInEditor(u"Memo", std::nullopt);
  EXPECT_TRUE(ApplyEnabled()) << "the other pages' watermark";
  // Disables Apply again, so that the rename below is what enables it.
  ClickSheet(u"Apply");
  ASSERT_FALSE(ApplyEnabled());

  // The job names its watermark by text, so after a rename the page has to select the new name
  // itself; looking for "Draft" would find nothing.
  EditInEditor(u"Draft", u"Draft renamed");
  EXPECT_TRUE(ApplyEnabled());
  EXPECT_EQ(u"Draft renamed", SelectedName(IDC_WATERMARK_FIRST_LIST));
  EXPECT_EQ(u"Memo", SelectedName(IDC_WATERMARK_OTHER_LIST));
  const auto listed = State(IDC_WATERMARK_FIRST_LIST).items;
  EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), u"Draft"));
  EXPECT_FALSE(panelkit::WatermarkExists(printer_.handle, u"Draft"));
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(u"Draft renamed", Text(job_.watermarkFirst.name));
  // The record moved under the new name with its text unchanged.
  EXPECT_EQ(u"text of Draft", Text(job_.watermarkFirst.text));
}

// A stored "(none)" is a watermark like any other, not the "(None)" entry.
TEST_F(WatermarkPage, AWatermarkNamedLikeNoneIsChosenAsItself) {
  Store(u"(none)");
  Choose(job_, 1, u"(none)", u"");
  Open();
  const auto first = State(IDC_WATERMARK_FIRST_LIST);
  ASSERT_EQ(1u, first.selected.size());
  // Index 0 is "(None)". A search that ignores letter case, as a list box's own search does, would
  // stop there and lose the choice.
  EXPECT_NE(0, first.selected[0]);
  EXPECT_EQ(u"(none)", first.items[static_cast<size_t>(first.selected[0])]);
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(1, job_.watermarksOn);
  EXPECT_EQ(u"text of (none)", Text(job_.watermarkFirst.text));
}

// A name that another begins with is found as itself when the lists are read again.
TEST_F(WatermarkPage, AfterARemovalAChoiceIsFoundByItsWholeName) {
  // "Draftsman" listed before "Draft".
  Store(u"Draftsman");
  // Deleting and storing again moves "Draft" to the end, which gives "Confidential", "Memo",
  // "Draftsman", "Draft". A search by beginning from the top would then meet "Draftsman" first.
  ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, u"Draft"));
  Store(u"Draft");
  const auto order = Stored();
  ASSERT_LT(std::find(order.begin(), order.end(), u"Draftsman"), std::find(order.begin(), order.end(), u"Draft"));
  Choose(job_, 2, u"Draft", u"Draftsman");
  Open();
  // Removing "Memo", which is not chosen, is just a way to make the page read its lists again.
  ASSERT_TRUE(drive::Click(Control(IDC_WATERMARK_REMOVE_BUTTON)));
  const HWND dialog = drive::WaitForWindow(u"Select Watermark(s) to Remove");
  ASSERT_NE(nullptr, dialog);
  const auto names = Stored();
  ASSERT_TRUE(drive::Choose(drive::FindControl(dialog, IDC_REMOVE_LIST),
                            {static_cast<int>(std::find(names.begin(), names.end(), u"Memo") - names.begin())}));
  ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDC_REMOVE_CHOSEN)));
  EXPECT_TRUE(Answer(u"Warning", u"Yes"));
  ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDCANCEL)));
  EXPECT_EQ(u"Draft", SelectedName(IDC_WATERMARK_FIRST_LIST));
  EXPECT_EQ(u"Draftsman", SelectedName(IDC_WATERMARK_OTHER_LIST));
  EXPECT_FALSE(ApplyEnabled()) << "the choice is as it was";
  ClickSheet(u"Cancel");
}

// The flag must be set before `Open`, because the page decides on its controls when it is created.
// The ids are a sample from each group; the sheet's own Cancel still works.
TEST_F(WatermarkPage, WithoutPermissionEveryControlIsDisabled) {
  Choose(job_, 3, u"Draft", u"Memo");
  context_->noPermission = 1;
  Open();
  for (int id : {IDC_WATERMARK_ORDER_NONE, IDC_WATERMARK_FIRST_LIST, IDC_WATERMARK_ADD_BUTTON,
                 IDC_WATERMARK_REMOVE_BUTTON, IDC_WATERMARK_UNDER})
    EXPECT_FALSE(State(id).enabled) << id;
  ClickSheet(u"Cancel");
}

// The pick lists on their own, opened as the page opens them.
class WatermarkPickList : public WatermarkPage {
 protected:
  // Returns the dialog's window and leaves `sheet_` null, so tests look controls up on the
  // returned handle and not through `Control` or `State`.
  HWND Run(WORD templateId, DLGPROC procedure, const std::u16string& caption) {
    run_ = std::make_unique<ModalRun>([this, templateId, procedure] {
      return panelkit::ActivatedDialogBox(templateId, nullptr, procedure, reinterpret_cast<LPARAM>(context_.get()));
    });
    return drive::WaitForWindow(caption);
  }
  // The name must be in the library: for one that is not, the result is the number of names, an
  // index past the end.
  int IndexOf(const std::u16string& name) {
    const auto names = Stored();
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  }
  // A double-click at a point of the list, in its client coordinates, as the mouse sends it.
  static void DoubleClickAt(HWND list, int x, int y) {
    // The coordinates are packed into 16 bits each and read back as signed, so -3 stays a point
    // above the list. The message is posted and not waited for.
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  }
};

TEST_F(WatermarkPickList, EditListHandsOverTheFirstNameOnOk) {
  // A leftover from an earlier edit, which the pick list has to clear before the editor uses the
  // record.
  context_->watermarkEdit = Record(u"left over");
  const HWND dialog = Run(IDD_WATERMARK_PICK_EDIT, panelkit::PickWatermarkToEditDlgProc, u"Select a Watermark to Edit");
  ASSERT_NE(nullptr, dialog);
  const auto list = drive::ReadControl(drive::FindControl(dialog, IDC_PICK_EDIT_LIST));
  EXPECT_EQ(Stored(), list.items);
  EXPECT_EQ(std::vector<int>{0}, list.selected);
  ASSERT_TRUE(drive::Click(drive::FindControlByName(dialog, u"OK")));
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(Stored().front(), Text(context_->watermarkEditOldName));
  EXPECT_EQ(0, context_->watermarkEditIsNew);
  EXPECT_EQ(u"", Text(context_->watermarkEdit.name)) << "reset for the editor";
}

TEST_F(WatermarkPickList, DoubleClickOnAnItemChoosesItAndOutsideTheListNothing) {
  const HWND dialog = Run(IDD_WATERMARK_PICK_EDIT, panelkit::PickWatermarkToEditDlgProc, u"Select a Watermark to Edit");
  ASSERT_NE(nullptr, dialog);
  const HWND list = drive::FindControl(dialog, IDC_PICK_EDIT_LIST);
  DoubleClickAt(list, 5, -3);
  // The posted click needs time to be handled, so the dialog is watched for a while before it
  // counts as still open.
  EXPECT_FALSE(run_->Ended(300)) << "above the list";
  ASSERT_TRUE(drive::DoubleClick(list, IndexOf(u"Memo")));
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(u"Memo", Text(context_->watermarkEditOldName));
}

TEST_F(WatermarkPickList, CancelLeavesTheOldName) {
  // A name from an earlier choice, there to show that Cancel writes nothing over it.
  std::u16string(u"kept").copy(context_->watermarkEditOldName, 4);
  const HWND dialog = Run(IDD_WATERMARK_PICK_EDIT, panelkit::PickWatermarkToEditDlgProc, u"Select a Watermark to Edit");
  ASSERT_NE(nullptr, dialog);
  ASSERT_TRUE(drive::Click(drive::FindControlByName(dialog, u"Cancel")));
  EXPECT_EQ(IDCANCEL, run_->Result());
  EXPECT_EQ(u"kept", Text(context_->watermarkEditOldName));
}

// Without a sheet's context a list offers nothing, and still closes.
TEST_F(WatermarkPickList, WithoutAContextBothListsAreEmptyAndClose) {
  struct Case {
    WORD templateId;
    DLGPROC procedure;
    const char16_t* caption;
    int list;
  };
  for (const Case& c : {Case{IDD_WATERMARK_PICK_EDIT, panelkit::PickWatermarkToEditDlgProc, u"Select a Watermark to Edit",
                             IDC_PICK_EDIT_LIST},
                        Case{IDD_WATERMARK_REMOVE, panelkit::RemoveWatermarksDlgProc, u"Select Watermark(s) to Remove",
                             IDC_REMOVE_LIST}}) {
    // Passes 0 where the context pointer normally goes.
    run_ = std::make_unique<ModalRun>([&c] { return panelkit::ActivatedDialogBox(c.templateId, nullptr, c.procedure, 0); });
    const HWND dialog = drive::WaitForWindow(c.caption);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(drive::ReadControl(drive::FindControl(dialog, c.list)).items.empty());
    ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDCANCEL)));
    EXPECT_EQ(IDCANCEL, run_->Result()) << psdriver_test::Narrow(c.caption);
    // Ends this run before the next begins. Assigning over `run_` would start the second dialog
    // before the first run was destroyed.
    run_.reset();
  }
}

TEST_F(WatermarkPickList, RemoveAsksFirstAndNoDeletesNothing) {
  const HWND dialog = Run(IDD_WATERMARK_REMOVE, panelkit::RemoveWatermarksDlgProc, u"Select Watermark(s) to Remove");
  ASSERT_NE(nullptr, dialog);
  const HWND list = drive::FindControl(dialog, IDC_REMOVE_LIST);
  const HWND remove = drive::FindControl(dialog, IDC_REMOVE_CHOSEN);
  EXPECT_FALSE(drive::ReadControl(remove).enabled) << "nothing chosen yet";
  const DWORD counter = panelkit::ReadWatermarkCounter(printer_.handle);
  const std::vector<int> two{IndexOf(u"Draft"), IndexOf(u"Memo")};
  // One choice is enough to enable the button; both names are then chosen for the removal.
  ASSERT_TRUE(drive::Choose(list, {two[0]}));
  EXPECT_TRUE(drive::ReadControl(remove).enabled);
  ASSERT_TRUE(drive::Choose(list, two));
  ASSERT_TRUE(drive::Click(remove));
  EXPECT_EQ(u"Are you sure you want to permanently remove the selected watermark(s)?", Answer(u"Warning", u"No"));
  EXPECT_EQ(3u, Stored().size());
  auto sorted = two;
  // The selection is read back in list order, so the expected indices are put in that order too.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, drive::ReadControl(list).selected) << "still chosen";

  ASSERT_TRUE(drive::Click(remove));
  EXPECT_TRUE(Answer(u"Warning", u"Yes"));
  // The removal goes on in the dialog's thread once the box is gone; refilling the list is its last step.
  for (int wait = 0; wait < 500 && drive::ReadControl(list).items.size() != 1; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after 500 rounds of 10 ms, about five seconds. A list that is never
  // refilled then fails these checks instead of hanging the test.
  EXPECT_EQ(std::vector<std::u16string>{u"Confidential"}, Stored());
  const auto after = drive::ReadControl(list);
  EXPECT_EQ(std::vector<std::u16string>{u"Confidential"}, after.items);
  EXPECT_TRUE(after.selected.empty());
  EXPECT_FALSE(drive::ReadControl(remove).enabled);
  // The Remove button has just been disabled, so the focus goes to the button that closes the
  // dialog.
  EXPECT_TRUE(drive::ReadControl(drive::FindControl(dialog, IDCANCEL)).focused);
  EXPECT_EQ(counter - 2, panelkit::ReadWatermarkCounter(printer_.handle)) << "lowered once per removed name";
  ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDCANCEL)));
  EXPECT_EQ(IDCANCEL, run_->Result());
}

TEST_F(WatermarkPickList, ANameThatCannotBeRemovedIsReportedAndTheOthersGo) {
  const HWND dialog = Run(IDD_WATERMARK_REMOVE, panelkit::RemoveWatermarksDlgProc, u"Select Watermark(s) to Remove");
  ASSERT_NE(nullptr, dialog);
  const HWND list = drive::FindControl(dialog, IDC_REMOVE_LIST);
  ASSERT_TRUE(drive::Choose(list, {IndexOf(u"Draft"), IndexOf(u"Memo")}));
  // The dialog still lists "Draft" as chosen, so its removal fails while that of "Memo" succeeds.
  ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, u"Draft"));  // gone behind the list's back
  ASSERT_TRUE(drive::Click(drive::FindControl(dialog, IDC_REMOVE_CHOSEN)));
  EXPECT_TRUE(Answer(u"Warning", u"Yes"));
  EXPECT_EQ(u"There was an error removing the watermark from the registry.  Please make sure you have access rights "
            u"to do so and try again.",
            Answer(u"Error", u"OK"));
  // Waits for a second box that must not come: the one name that failed gives one report.
  EXPECT_EQ(std::nullopt, Answer(u"Error", u"OK")) << "once";
  EXPECT_EQ(std::vector<std::u16string>{u"Confidential"}, Stored());
  EXPECT_EQ(std::vector<std::u16string>{u"Confidential"}, drive::ReadControl(list).items);
}

}  // namespace
