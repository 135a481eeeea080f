// The core driver's sheets with the real Panelkit, driven headless as a person would: the tabs,
// Apply enabled by a change, OK storing the preferences every later job starts from, Cancel
// leaving them, the core pages' Help, the device sheet's options, and the About page's rows.
#include <gtest/gtest.h>
#include <commctrl.h>
#include <winspool.h>
#include <winuser.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installed_printer.h"
#include "modal_run.h"
#include "psdriver/devmode_layout.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;
using psdriver_test::InstallPrinter;
using psdriver_test::InstalledPrinter;

// The user's preferences as the next job gets them.
qvx::psdriver::DevmodeBuffer Preferences(const InstalledPrinter& printer) {
  // The call without buffers only returns the size the whole DEVMODE needs, the driver's private
  // part included, so the buffer is sized from it rather than from sizeof(DEVMODEW).
  const LONG size = DocumentPropertiesW(nullptr, printer.handle, nullptr, nullptr, nullptr, 0);
  qvx::psdriver::DevmodeBuffer devmode(static_cast<size_t>(size));
  // DM_OUT_BUFFER without DM_IN_PROMPT fills the buffer and shows no sheet, so this can run after
  // a sheet has closed and reads what was stored, not what the sheet held.
  EXPECT_EQ(IDOK, DocumentPropertiesW(nullptr, printer.handle, nullptr, devmode.get(), nullptr, DM_OUT_BUFFER));
  return devmode;
}

// The driver's own option for a feature, taken from the core part of the DEVMODE. A feature
// without a selection gives an empty string, because a std::string must not be built from a null
// pointer; the comparison then fails with a readable message.
std::string Selected(const qvx::psdriver::DevmodeBuffer& devmode, const char* feature) {
  const char* option = qvx::psdriver::SelectedOption(*qvx::psdriver::CorePart(devmode.get()), feature);
  return option != nullptr ? option : "";
}

// The position of the item whose text matches exactly, or -1 when none does; the first one wins
// among duplicates. With the items 1, 2 and 4, the text 2 gives index 1.
int IndexOf(const qvx::user::ControlState& control, const std::u16string& text) {
  for (size_t i = 0; i < control.items.size(); ++i)
    if (control.items[i] == text) return static_cast<int>(i);
  return -1;
}

// Opens the preferences sheet of a freshly installed printer and finds its controls by their
// visible names. The sheet is modal, so the call that shows it runs inside a ModalRun while the
// test works on the window. A test ends the sheet with OK or Cancel and then reads that call's
// return value from run_->Result().
class DocumentSheetTest : public testing::Test {
 protected:
  void Open(const std::string& description) {
    printer_ = InstallPrinter(description, psdriver_test::TestSuffix());
    run_ = std::make_unique<ModalRun>([this] {
      // DM_IN_PROMPT alone shows the sheet and hands no DEVMODE back, so what OK changes can only
      // be seen by asking the driver again, as Preferences does.
      return static_cast<INT_PTR>(DocumentPropertiesW(nullptr, printer_.handle, nullptr, nullptr, nullptr, DM_IN_PROMPT));
    });
    // The title carries the printer's name, which holds the test's name, so the sheet of another
    // test's printer cannot be taken for this one.
    sheet_ = drive::WaitForWindow(printer_.printerName + u" Printing Preferences");
    ASSERT_NE(nullptr, sheet_);
  }
  // The run goes before the printer does, since its callback reads printer_ through this. The
  // member order gives the same sequence on destruction: run_ is declared after printer_ and so
  // destroyed first.
  void TearDown() override { run_.reset(); }

  HWND Control(const std::u16string& name, const std::string& kind = {}) {
    return drive::FindControlByName(sheet_, name, kind);
  }
  // Picks a combo box item by its text, so the tests do not depend on item positions. Both the
  // label and the item must exist on the page now shown, otherwise the failure names the missing
  // one.
  void ChooseText(const std::u16string& label, const std::u16string& text) {
    const HWND combo = Control(label, "combobox");
    ASSERT_NE(nullptr, combo) << psdriver_test::Narrow(label);
    const int index = IndexOf(drive::ReadControl(combo), text);
    ASSERT_GE(index, 0) << psdriver_test::Narrow(text);
    ASSERT_TRUE(drive::Choose(combo, {index}));
  }
  // The index counts from 0 in tab order, and the sheet's own window takes the choice.
  void ShowTab(int index) { ASSERT_TRUE(drive::Choose(sheet_, {index})); }

  InstalledPrinter printer_;
  std::unique_ptr<ModalRun> run_;
  HWND sheet_ = nullptr;
};

TEST_F(DocumentSheetTest, TabsInOrderForBothPrinters) {
  // The demo printer's fax card and held jobs bring the Output Options page, its manual colour
  // correction the Manual Color page.
  struct Printer {
    const char* description;
    std::vector<std::u16string> tabs;
  };
  for (const Printer& printer :
       {Printer{"quorvex-demo.ppd", {u"Layout", u"Paper/Quality", u"Advanced", u"Output Options", u"Watermark",
                                     u"Manual Color", u"Profiles", u"About"}},
        Printer{"quorvex-basic.ppd", {u"Layout", u"Paper/Quality", u"Advanced", u"Watermark", u"Profiles", u"About"}}}) {
    SCOPED_TRACE(printer.description);
    Open(printer.description);
    // Comparing the whole list checks the order and also that no further tab is there.
    EXPECT_EQ(printer.tabs, drive::ReadWindow(sheet_).tabs);
    ASSERT_TRUE(drive::Click(Control(u"Cancel")));
    EXPECT_EQ(IDCANCEL, run_->Result());
    // The run is dropped first because its callback refers to the printer that the next line
    // removes.
    run_.reset();
    // The assignment swaps the old printer into the temporary, whose destructor removes it at the
    // end of this statement. Both rounds use the same test name as suffix and so the same printer
    // name; without this the second Open would install while the first printer still held that
    // name.
    printer_ = InstalledPrinter();
  }
}

TEST_F(DocumentSheetTest, OkStoresA4AndTwoPagesPerSheet) {
  Open("quorvex-demo.ppd");
  // Nothing has changed yet. The check after the choice below means something only because Apply
  // starts out disabled.
  EXPECT_FALSE(drive::ReadControl(Control(u"Apply")).enabled);
  ChooseText(u"Pages per Sheet:", u"2");
  EXPECT_TRUE(drive::ReadControl(Control(u"Apply")).enabled);
  // Tab 1 is Paper/Quality, the second page. The choice made on Layout has to survive the page
  // change, as both are checked at the end.
  ShowTab(1);
  ChooseText(u"Paper Size:", u"A4");
  ASSERT_TRUE(drive::Click(Control(u"OK")));
  EXPECT_EQ(IDOK, run_->Result());

  // Read only after the sheet's call has returned, so the preferences are those that OK left
  // behind.
  const auto stored = Preferences(printer_);
  EXPECT_EQ("A4", Selected(stored, "PageSize"));
  EXPECT_EQ("2", Selected(stored, "%PagePerSheet"));
  // The paper has to arrive twice: as the driver's own PageSize option and in the public
  // dmPaperSize field, which applications read.
  EXPECT_EQ(DMPAPER_A4, stored.get()->dmPaperSize);
}

TEST_F(DocumentSheetTest, CancelAfterAChangeLeavesThePreferences) {
  Open("quorvex-demo.ppd");
  ChooseText(u"Orientation:", u"Landscape");
  ASSERT_TRUE(drive::Click(Control(u"Cancel")));
  EXPECT_EQ(IDCANCEL, run_->Result());
  // Portrait is the orientation the printer starts with, so finding it here shows that the
  // Landscape choice was dropped.
  EXPECT_EQ(DMORIENT_PORTRAIT, Preferences(printer_).get()->dmOrientation);
}

TEST_F(DocumentSheetTest, HelpOnACorePageOpensTheDriversHelp) {
  // The help file is looked for beside the built module, the place ModuleFolder copies it from.
  // The skip comes before Open, so no sheet is left showing.
  if (!std::filesystem::exists(std::filesystem::path(PANELKIT_PATH).parent_path() / "panelkit.chm"))
    GTEST_SKIP() << "the build made no help file (chmcmd missing)";
  Open("quorvex-demo.ppd");
  const HWND help = Control(u"Help");
  ASSERT_NE(nullptr, help);
  EXPECT_TRUE(drive::ReadControl(help).enabled) << "on the Layout page";
  ASSERT_TRUE(drive::Click(help));
  // The help opens as a top-level window of its own, found by its title. It is closed before the
  // sheet is cancelled, so it does not outlast the test.
  const HWND viewer = drive::WaitForWindow(u"Printing preferences and printer properties - Help");
  ASSERT_NE(nullptr, viewer);
  ASSERT_TRUE(drive::Close(viewer));
  ASSERT_TRUE(drive::Click(Control(u"Cancel")));
  EXPECT_EQ(IDCANCEL, run_->Result());
}

TEST_F(DocumentSheetTest, AboutPageShowsModelVersionAndFiles) {
  Open("quorvex-demo.ppd");
  // The demo printer has eight tabs, which makes this index 7.
  ShowTab(static_cast<int>(drive::ReadWindow(sheet_).tabs.size()) - 1);  // the About page comes last
  // Found by number, not by name, because the label's text is itself what the test checks.
  const HWND model = drive::FindControl(sheet_, 1165);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ(u"Quorvex Demo PS Driver", drive::ReadControl(model).text);
  EXPECT_EQ("center", drive::ReadControl(model).align) << "a centred label";
  EXPECT_EQ(u"Version 3.0", drive::ReadControl(drive::FindControl(sheet_, 1080)).text);
  const qvx::user::ControlState files = drive::ReadControl(drive::FindControl(sheet_, 1081));
  ASSERT_FALSE(files.items.empty());
  std::vector<std::u16string> names;
  // A row holds its columns separated by tabs, and the part before the first tab is the file name.
  // A row without a tab is kept whole, since substr then gets npos as its length.
  for (const std::u16string& row : files.items) names.push_back(row.substr(0, row.find(u'\t')));
  // The order matters for the duplicate check below too: adjacent_find sees only neighbours, and
  // sorting puts equal names side by side.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), u"panelkit.so"));
  // The core driver's one module is both the driver's config file and its driver file: one row.
  EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end())) << "a file listed twice";
}

// Works without the fixture because the device sheet comes from PrinterProperties. The printer is
// declared before the run, so the run is destroyed first and its callback never outlives the
// handle.
TEST(DeviceSheet, InstallableOptionsWithoutTheHiddenOnesAndThePort) {
  InstalledPrinter printer = InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
  ModalRun run([&] { return static_cast<INT_PTR>(PrinterProperties(nullptr, printer.handle)); });
  const HWND sheet = drive::WaitForWindow(printer.printerName + u" Properties");
  ASSERT_NE(nullptr, sheet);
  EXPECT_EQ((std::vector<std::u16string>{u"Device Settings", u"About"}), drive::ReadWindow(sheet).tabs);
  // Finding this one shows that the lookup by label and kind works on this page, which gives the
  // null results below their meaning.
  EXPECT_NE(nullptr, drive::FindControlByName(sheet, u"Fax Card:", "combobox"));
  for (const char16_t* hidden : {u"Manual Duplex:", u"Print and Hold:", u"Manual Color Correction:"})
    EXPECT_EQ(nullptr, drive::FindControlByName(sheet, hidden, "combobox")) << psdriver_test::Narrow(hidden);
  const HWND port = drive::FindControlByName(sheet, u"Port:", "combobox");
  ASSERT_NE(nullptr, port);
  // The port is shown but cannot be changed here.
  EXPECT_FALSE(drive::ReadControl(port).enabled);
  ASSERT_TRUE(drive::Click(drive::FindControlByName(sheet, u"Cancel")));
  // TRUE is expected although the sheet was cancelled: unlike DocumentPropertiesW, this call's
  // result does not tell which button closed it.
  EXPECT_EQ(TRUE, run.Result());
}

}  // namespace
