// The Output Options page in a property sheet with the About page, on a real printer's driver and
// registry, driven headless as a person would: the entries each printer offers, the checks when
// the page is left, and what reaches the working copy, the job's record and the registry.
#include <gtest/gtest.h>
#include <prsht.h>
#include <winreg.h>
#include <winuser.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "error_box.h"
#include "output_options_page.h"
#include "output_options_registry.h"
#include "page_sheet_fixture.h"
#include "panelkit_ids.h"
#include "sheet_context.h"
#include "user/window_testing.h"

namespace {

namespace drive = qvx::user::testing;
using qvx::psdriver::PpdModel;

// The bundled description with some of its features taken out or set otherwise.
std::shared_ptr<const PpdModel> Description(bool faxCard, bool heldJobs) {
  std::ifstream in(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd");
  std::ostringstream out;
  std::string line;
  // The flag is set before the output line and cleared after it, so a feature goes out whole, from
  // its *OpenUI line through its *CloseUI line. Held jobs lose two features this way, while the
  // fax card stays in the description and only its default turns False.
  bool skipping = false;
  while (std::getline(in, line)) {
    if (!heldJobs && (line.find("*OpenUI *HasPrintandHold") == 0 || line.find("*OpenUI *HasKeepPreviousPHJobs") == 0))
      skipping = true;
    if (!skipping) out << (faxCard || line != "*DefaultFaxCard: True" ? line : "*DefaultFaxCard: False") << '\n';
    if (skipping && line.find("*CloseUI:") == 0) skipping = false;
  }
  const auto path = std::filesystem::temp_directory_path() / ("output-options-" + psdriver_test::TestSuffix() + ".ppd");
  // The unnamed stream closes at the end of this statement, so the text is written out before Open
  // reads it. The file is removed straight after that, so the model must hold all it needs by
  // then.
  std::ofstream(path) << out.str();
  auto model = PpdModel::Open(path);
  std::filesystem::remove(path);
  return model;
}

std::u16string Text(const WCHAR* text) { return text; }

class OutputOptionsPage : public ui_test::PageSheet {
 protected:
  // The sheet with the page from the working copy (the job's record unless set before).
  void Open(bool faxCard = true, bool heldJobs = true, bool workSet = false) {
    if (!workSet) context_->workDevmode = job_;
    OpenSheet(Description(faxCard, heldJobs), IDD_OUTPUT_OPTIONS, panelkit::OutputOptionsPageProc);
  }

  void Choose(const std::u16string& entry) {
    const auto items = State(IDC_OUTPUT_LIST).items;
    const auto at = std::find(items.begin(), items.end(), entry);
    ASSERT_NE(items.end(), at) << psdriver_test::Narrow(entry);
    ASSERT_TRUE(drive::Choose(Control(IDC_OUTPUT_LIST), {static_cast<int>(at - items.begin())}));
  }
  // The box's text selected and deleted, then text typed.
  void Replace(int id, const std::u16string& text) {
    // End puts the caret behind the text wherever it was, Shift+Home selects back to the start and
    // Delete clears the box, so no old text can remain in front of or behind the new. An empty
    // text stops there and leaves the box empty.
    const HWND box = Control(id);
    ASSERT_TRUE(drive::Focus(box));
    ASSERT_TRUE(drive::PressKey(box, VK_END));
    ASSERT_TRUE(drive::PressKey(box, VK_HOME, true));
    ASSERT_TRUE(drive::PressKey(box, VK_DELETE));
    if (!text.empty()) {
      ASSERT_TRUE(drive::Type(box, text));
    }
  }
  // OK pressed; the error box's text when one came (closed again), else none.
  std::optional<std::u16string> OkAndError() {
    ClickSheet(u"OK");
    // A sheet that has not ended within this wait is taken to be held open by an error box, which
    // is then given a longer wait to appear.
    if (run_->Ended(300)) return std::nullopt;
    return ui_test::ReadAndCloseErrorBox(2000);
  }
  std::u16string LastUserName() {
    WCHAR name[panelkit::kLastUserNameCharacters] = {};
    return panelkit::ReadLastUserName(printer_.handle, name) ? name : u"(none)";
  }
};

constexpr int kFaxGroup[] = {IDC_FAX_GROUP,    IDC_FAX_RECIPIENT_NAME_LABEL, IDC_FAX_RECIPIENT_NAME,
                             IDC_FAX_RECIPIENT_FAX_LABEL, IDC_FAX_RECIPIENT_FAX, IDC_FAX_STATION_LABEL,
                             IDC_FAX_STATION,  IDC_FAX_RESOLUTION_LABEL, IDC_FAX_RESOLUTION,
                             IDC_FAX_SEND_COVER, IDC_FAX_SETUP_COVER};
constexpr int kHeldControls[] = {IDC_HOLD_USER_NAME, IDC_HOLD_USER_NAME_LABEL, IDC_HOLD_PIN, IDC_HOLD_PIN_LABEL,
                                 IDC_KEEP_PREVIOUS};

struct PrinterCase {
  bool faxCard, heldJobs;
  std::vector<std::u16string> entries;
};

// WithParamInterface rather than TestWithParam, because the fixture already has testing::Test as a
// base and a second one would make its members ambiguous.
class OutputOptionsPrinters : public OutputOptionsPage, public testing::WithParamInterface<PrinterCase> {};

TEST_P(OutputOptionsPrinters, OfferTheEntriesAndControlsOfTheirFeatures) {
  const PrinterCase& printer = GetParam();
  Open(printer.faxCard, printer.heldJobs);
  EXPECT_EQ(printer.entries, State(IDC_OUTPUT_LIST).items);
  EXPECT_EQ(std::vector<int>{0}, State(IDC_OUTPUT_LIST).selected) << "the stored Printer";
  for (int id : kFaxGroup) EXPECT_EQ(printer.faxCard, State(id).visible) << id;
  for (int id : kHeldControls) EXPECT_EQ(printer.heldJobs, State(id).visible) << id;
  ClickSheet(u"Cancel");
}

// An entry's place depends on the printer: Confidential Print is entry 2 with a fax card and entry
// 1 without. The index therefore cannot serve as the stored value, and the lists are compared
// whole and in order.
INSTANTIATE_TEST_SUITE_P(
    Features, OutputOptionsPrinters,
    testing::Values(PrinterCase{true, false, {u"Printer", u"Fax"}},
                    PrinterCase{false, true, {u"Printer", u"Confidential Print", u"Reserve Print", u"Repeat Print", u"Verify Print"}},
                    PrinterCase{true, true,
                                {u"Printer", u"Fax", u"Confidential Print", u"Reserve Print", u"Repeat Print", u"Verify Print"}}));

TEST_F(OutputOptionsPage, StoredValuesFindTheirEntry) {
  struct Stored {
    DWORD value;
    std::vector<int> selected;
    DWORD leftWith;
  };
  // 2 matches no entry, so nothing is selected and leaving the page stores 0. 9 is replaced by
  // Printer as soon as the page opens, which the working copy shows before OK. 6 is Repeat Print,
  // entry 4, and comes through unchanged.
  for (const Stored& stored : {Stored{2, {}, 0}, Stored{9, {0}, 0}, Stored{6, {4}, 6}}) {
    job_.outputOption = static_cast<OutputOption>(stored.value);
    // copy adds no terminator, so this and the like calls below rely on the rest of the field
    // being zero already.
    std::u16string(u"bob").copy(job_.holdUserName, 3);
    Open();
    EXPECT_EQ(stored.selected, State(IDC_OUTPUT_LIST).selected) << stored.value;
    if (stored.value == 9) {
      EXPECT_EQ(OutputOption::Printer, context_->workDevmode.outputOption);
    }
    EXPECT_EQ(std::nullopt, OkAndError());
    EXPECT_EQ(stored.leftWith, static_cast<DWORD>(job_.outputOption)) << stored.value;
    EXPECT_EQ(stored.leftWith, static_cast<DWORD>(context_->workDevmode.outputOption)) << stored.value;
  }
}

TEST_F(OutputOptionsPage, LeavingChecksTheEntriesInOrderAndKeepsThePage) {
  Open();
  struct Step {
    const char* what;
    std::u16string entry, user, pin;
    std::u16string message;
    int focus;
  };
  const Step steps[] = {
      {"short PIN", u"Confidential Print", u"alice", u"123", u"Please enter a 4-digit PIN.", IDC_HOLD_PIN},
      {"PIN with a 7", u"Confidential Print", u"alice", u"1237", u"Invalid characters for PIN.  Must be digits 1-6.",
       IDC_HOLD_PIN},
      {"blank user", u"Reserve Print", u"   ", u"", u"Please enter a user name.", IDC_HOLD_USER_NAME},
      {"quoted user", u"Reserve Print", u"al\"ice", u"", u"The user name may not contain quotation marks.",
       IDC_HOLD_USER_NAME},
  };
  // One sheet serves all the steps: each failed check has to leave it open, so the next step
  // simply chooses and types again. 1237 has the right length and so gets as far as the check that
  // rejects its 7.
  for (const Step& step : steps) {
    Choose(step.entry);
    Replace(IDC_HOLD_USER_NAME, step.user);
    if (step.entry == u"Confidential Print") Replace(IDC_HOLD_PIN, step.pin);
    EXPECT_EQ(step.message, OkAndError().value_or(u"(no error)")) << step.what;
    EXPECT_TRUE(State(step.focus).focused) << step.what;
    EXPECT_FALSE(run_->Ended(0)) << step.what;
  }
  EXPECT_EQ(OutputOption::Printer, context_->workDevmode.outputOption) << "failed checks store nothing";
  EXPECT_EQ(u"(none)", LastUserName());

  // The same sheet is accepted at last: 1656 has four digits, all within 1-6. The name goes to the
  // record and also to the registry, where no failed step had put one.
  Choose(u"Confidential Print");
  Replace(IDC_HOLD_USER_NAME, u"alice");
  Replace(IDC_HOLD_PIN, u"1656");
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(OutputOption::ConfidentialPrint, job_.outputOption);
  EXPECT_EQ(u"1656", Text(job_.holdPin));
  EXPECT_EQ(u"alice", Text(job_.holdUserName));
  EXPECT_EQ(u"alice", LastUserName());
}

TEST_F(OutputOptionsPage, ChoosingAnEntryEnablesItsFieldsWithoutShowingOrHiding) {
  Open();
  Choose(u"Verify Print");
  EXPECT_TRUE(State(IDC_HOLD_USER_NAME).enabled);
  EXPECT_FALSE(State(IDC_HOLD_PIN).enabled);
  EXPECT_TRUE(State(IDC_KEEP_PREVIOUS).enabled);
  for (int id : kFaxGroup) EXPECT_FALSE(State(id).enabled) << id;
  Choose(u"Fax");
  // The expected value is the comparison itself: true for each control of the group but the cover
  // set-up button, which waits for the check box clicked below.
  for (int id : kFaxGroup) EXPECT_EQ(id != IDC_FAX_SETUP_COVER, State(id).enabled) << id;
  for (int id : kHeldControls) {
    EXPECT_FALSE(State(id).enabled) << id;
    EXPECT_TRUE(State(id).visible) << id;
  }
  ASSERT_TRUE(drive::Click(Control(IDC_FAX_SEND_COVER)));
  EXPECT_TRUE(State(IDC_FAX_SETUP_COVER).enabled);
  ClickSheet(u"Cancel");
}

TEST_F(OutputOptionsPage, UserNameComesFromTheRegistryThenTheRecordThenTheLogon) {
  std::u16string(u"bob").copy(job_.holdUserName, 3);
  const std::u16string remembered(24, u'r');
  ASSERT_TRUE(panelkit::WriteLastUserName(printer_.handle, remembered.c_str()));
  Open();
  EXPECT_EQ(remembered, State(IDC_HOLD_USER_NAME).text);
  ClickSheet(u"Cancel");
  run_.reset();

  HKEY key = nullptr;
  const std::u16string path = u"Software\\Quorvex\\PSPlugIn\\" + printer_.driverName;
  // Opening is enough, as writing the name above has created the key. The value now becomes 60
  // bytes, longer than a read accepts, so the page has to fall back to the record's name.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &key));
  const std::vector<BYTE> sixty(60, 0x41);
  RegSetValueExW(key, u"LastUserName", 0, REG_SZ, sixty.data(), 60);
  RegCloseKey(key);
  Open();
  EXPECT_EQ(u"bob", State(IDC_HOLD_USER_NAME).text) << "a 60-byte value is ignored";
  ClickSheet(u"Cancel");
  run_.reset();

  // The oversized registry value is still there, so with the record's name emptied the logon name
  // is the one source left.
  job_.holdUserName[0] = 0;
  WCHAR logon[64] = {};
  DWORD size = 64;
  ASSERT_TRUE(GetUserNameW(logon, &size));
  Open();
  EXPECT_EQ(Text(logon), State(IDC_HOLD_USER_NAME).text);
  ClickSheet(u"Cancel");
}

TEST_F(OutputOptionsPage, FaxDetailsComeFromFaxInfoUnlessItHasNoRecipient) {
  std::u16string(u"Record Ann").copy(job_.faxCover.recipientName, 10);
  std::u16string(u"Record Desk").copy(job_.faxCover.stationId, 11);
  FaxCoverInfo stored{};
  // There is no recipient here, so the whole stored value is passed over, its station too: the
  // page shows Record Desk and not a mix of both sources. Once a recipient is added below, both
  // texts come from the registry.
  std::u16string(u"Stored Desk").copy(stored.stationId, 11);
  ASSERT_TRUE(panelkit::WriteFaxInfo(printer_.handle, stored));
  Open();
  EXPECT_EQ(u"Record Ann", State(IDC_FAX_RECIPIENT_NAME).text);
  EXPECT_EQ(u"Record Desk", State(IDC_FAX_STATION).text);
  ClickSheet(u"Cancel");
  run_.reset();

  std::u16string(u"Stored Bo").copy(stored.recipientName, 9);
  ASSERT_TRUE(panelkit::WriteFaxInfo(printer_.handle, stored));
  Open();
  EXPECT_EQ(u"Stored Bo", State(IDC_FAX_RECIPIENT_NAME).text);
  EXPECT_EQ(u"Stored Desk", State(IDC_FAX_STATION).text);
  ClickSheet(u"Cancel");
}

TEST_F(OutputOptionsPage, FaxChecksThenStoresTheDetailsAndTheCoverPart) {
  std::u16string(u"Sam Sender").copy(job_.faxCover.senderName, 10);
  // No cover part is chosen, which must hold back OK once the cover check box is on. The sender's
  // name is not typed anywhere in this test and has to come through to the record.
  job_.faxCover.coverParts = 0;
  Open();
  Choose(u"Fax");
  struct Step {
    std::u16string name, number, station;
    std::u16string message;
    int focus;
  };
  const Step steps[] = {
      {u" ", u"", u"", u"Please enter a name for the fax recipient.", IDC_FAX_RECIPIENT_NAME},
      {u"Ann", u"", u"", u"Please enter a fax number for the recipient.", IDC_FAX_RECIPIENT_FAX},
      {u"Ann", u"555 0100", u"", u"Please enter a station name.", IDC_FAX_STATION},
  };
  // Each step corrects the entry that the last one failed on, so the checks are met in their
  // order: recipient, number, station.
  for (const Step& step : steps) {
    Replace(IDC_FAX_RECIPIENT_NAME, step.name);
    Replace(IDC_FAX_RECIPIENT_FAX, step.number);
    Replace(IDC_FAX_STATION, step.station);
    EXPECT_EQ(step.message, OkAndError().value_or(u"(no error)"));
    EXPECT_TRUE(State(step.focus).focused) << psdriver_test::Narrow(step.message);
  }
  Replace(IDC_FAX_STATION, u"Front Desk");
  ASSERT_TRUE(drive::Click(Control(IDC_FAX_SEND_COVER)));
  const std::u16string noParts = OkAndError().value_or(u"(no error)");
  EXPECT_EQ(0u, noParts.find(u"You have elected to send a cover page with the fax")) << psdriver_test::Narrow(noParts);
  EXPECT_TRUE(State(IDC_FAX_STATION).focused);

  // Set straight into the context, with no cover dialog opened. The page takes it up when it is
  // left, so the same sheet with the same entries now passes.
  context_->coverWork.coverParts = 2;
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  const FaxCoverInfo& fax = job_.faxCover;
  EXPECT_EQ(OutputOption::Fax, job_.outputOption);
  EXPECT_EQ(u"Ann", Text(fax.recipientName));
  EXPECT_EQ(u"555 0100", Text(fax.recipientFax));
  EXPECT_EQ(u"Front Desk", Text(fax.stationId));
  EXPECT_EQ(1, fax.sendCoverPage);
  EXPECT_EQ(2u, fax.coverParts);
  EXPECT_EQ(u"Sam Sender", Text(fax.senderName));
  FaxCoverInfo remembered{};
  ASSERT_TRUE(panelkit::ReadFaxInfo(printer_.handle, &remembered));
  EXPECT_EQ(0, std::memcmp(&remembered, &fax, sizeof fax));
}

TEST_F(OutputOptionsPage, ShownAgainItKeepsOneResolutionEntryAndApplyingPrinterChangesNoOtherField) {
  std::u16string(u"1234").copy(job_.holdPin, 4);
  std::u16string(u"bob").copy(job_.holdUserName, 3);
  std::u16string(u"Old Ann").copy(job_.faxCover.recipientName, 7);
  // Taken before the sheet opens. Comparing the whole record at the end shows that applying
  // Printer leaves the PIN, the user name and the recipient as they were instead of clearing them.
  const PluginDevmode before = job_;
  Open();
  // Going to the other tab and back twice shows the page two more times. A list filled at each
  // showing without being emptied would end with three Fine entries.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(drive::Choose(sheet_, {1}));
    ASSERT_TRUE(drive::Choose(sheet_, {0}));
  }
  EXPECT_EQ(std::vector<std::u16string>{u"Fine"}, State(IDC_FAX_RESOLUTION).items);
  EXPECT_EQ(std::vector<int>{0}, State(IDC_FAX_RESOLUTION).selected);
  EXPECT_EQ(std::nullopt, OkAndError());
  EXPECT_EQ(IDOK, run_->Result());
  EXPECT_EQ(0, std::memcmp(&before, &job_, sizeof job_));
}

TEST_F(OutputOptionsPage, WithoutPermissionEveryControlIsDisabled) {
  // Only the context's flag is set here, and that alone has to disable the page. The controls
  // tried come from the output list, the held jobs and the fax group.
  context_->noPermission = 1;
  Open();
  for (int id : {IDC_OUTPUT_LIST, IDC_HOLD_USER_NAME, IDC_KEEP_PREVIOUS, IDC_FAX_STATION})
    EXPECT_FALSE(State(id).enabled) << id;
  ClickSheet(u"Cancel");
}

}  // namespace
