// A CUPS job's options and IPP attributes read against the description `qvx cups ppd` makes for
// the Demo printer: what qvx print is asked to do, and which jobs are refused and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cups_description.h"
#include "job_options.h"
#include "private_cups_support.h"
#include "qvx_run_support.h"

namespace {

using qvx::cups::JobRefused;
using qvx::cups::MapJob;
using qvx::cups::PrintSettings;

// Taken from this source file's path as compiled, three folders up to the root that holds
// printers. The basic printer's description is later found beside this one.
const std::filesystem::path kDemo =
    std::filesystem::path(__FILE__).parent_path() / "../../../printers/quorvex-demo.ppd";

// Lets unique_ptr own the C handle. unique_ptr does not call its deleter for null, so a failed
// ppdOpenFile needs no special case.
struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// Each test parses a freshly made queue description, so description and mapping are tested
// together: a choice name written by MakeQueueDescription must be one that MapJob can resolve.
// ppd_ is declared after temp_ and is therefore closed before temp_ is destroyed.
class CupsJobOptions : public testing::Test {
 protected:
  void SetUp() override {
    // The second watermark's name holds blanks, quotes and a colon. In the description each of
    // these becomes an underscore, so Top "Secret": A is chosen as Top__Secret___A, while the
    // settings must still carry the original name.
    const std::string description = qvx::MakeQueueDescription(
        kDemo,
        {{"Draft", {{"name", "Draft"}, {"text", "DRAFT"}}}, {"Top \"Secret\": A", {{"name", "Top \"Secret\": A"}}}});
    qvx::test::WriteFile(temp_ / "queue.ppd", description);
    ppd_.reset(ppdOpenFile((temp_ / "queue.ppd").c_str()));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use ppd_ without
    // checking it.
    ASSERT_TRUE(ppd_) << description;
  }

  // The fixed user and title are what the cases expect back as holdUserName=alice and --title Q3
  // report. Copies stay text, so that bad values can be passed too.
  PrintSettings Map(const std::string& options, const std::string& copies = "1") {
    return MapJob(ppd_.get(), {"alice", "Q3 report", copies, options});
  }

  qvx::test::TempDir temp_;
  std::unique_ptr<ppd_file_t, PpdCloser> ppd_;
};

// The run must be contiguous, which ties an option to its value: --duplex followed directly by
// long. An empty run is found at the start of any non-empty list, so a case with {} checks no
// particular argument.
bool Has(const std::vector<std::string>& list, const std::vector<std::string>& run) {
  return std::search(list.begin(), list.end(), run.begin(), run.end()) != list.end();
}

TEST_F(CupsJobOptions, OptionsAndAttributesBecomeQvxPrintArgumentsAndSettings) {
  // A PIN alone is enough to select outputOption 4. The Custom. prefix is dropped from the value,
  // and the escaped blank in the fax recipient survives as a plain one. Orientations 5 and 6 are
  // the half-turned forms of landscape and portrait, hence rotate180 with and without the
  // landscape argument.
  const struct {
    std::string options;
    std::vector<std::string> arguments;  // a run of qvx print's arguments
    std::vector<std::string> settings;   // settings lines, each present
  } cases[] = {
      // The PIN is the job's password; the hold user is the requesting user unless named.
      {"job-password=1234", {"--title", "Q3 report"}, {"outputOption=4", "holdPin=1234", "holdUserName=alice"}},
      {"OutputOption=ReservePrint HoldUser=Custom.bob", {}, {"outputOption=5", "holdUserName=bob"}},
      {"OutputOption=VerifyPrint KeepDuplicateHeldJobs=True", {}, {"outputOption=7", "keepDuplicateHeldJobs=1"}},
      {"OutputOption=Fax FaxNumber=Custom.5551234 FaxStation=HQ FaxRecipient=Custom.B.\\ Example FaxCoverPage=True",
       {},
       {"outputOption=3", "faxCover.recipientFax=5551234", "faxCover.stationId=HQ", "faxCover.recipientName=B. Example",
        "faxCover.sendCoverPage=1"}},
      {"sides=two-sided-long-edge", {"--duplex", "long"}, {"outputOption=0"}},
      {"Duplex=DuplexTumble", {"--duplex", "short"}, {}},
      {"media=A4", {"--paper", "A4"}, {}},
      {"InputSlot=Tray2", {"--feature", "InputSlot=Tray2"}, {}},
      {"number-up=4", {"--nup", "4"}, {}},
      {"orientation-requested=4", {"--orientation", "landscape"}, {}},
      {"orientation-requested=5", {"--orientation", "landscape"}, {"rotate180=1"}},
      {"orientation-requested=6", {}, {"rotate180=1"}},
      {"landscape", {"--orientation", "landscape"}, {}},
      {"ColorCorrection=Auto ColorBalance=Manual BalanceCyan=-5 BalanceBlack=5 Tintwise=On",
       {},
       {"color.correction=2", "color.balanceOn=1", "color.balanceCyan=-5", "color.balanceBlack=5", "color.tintwise=2"}},
      {"Watermark=Draft PlaceWatermark=Over",
       {},
       {"watermarksOn=1", "watermarkOrder=1", "watermarkFirst.name=Draft", "watermarkFirst.text=DRAFT",
        "watermarkOverPage=1"}},
      {"Watermark=Draft OtherWatermark=Top__Secret___A PagesForOtherWatermark=OddEven",
       {},
       {"watermarkOrder=2", "watermarkFirst.name=Draft", "watermarkOther.name=Top \"Secret\": A",
        "watermarkOverPage=0"}},
  };
  for (const auto& c : cases) {
    const PrintSettings print = Map(c.options);
    // Only presence is checked here, so further arguments or settings do not fail a case; the
    // plain job below is compared whole.
    EXPECT_TRUE(Has(print.arguments, c.arguments)) << c.options;
    for (const std::string& line : c.settings)
      EXPECT_NE(print.settings.end(), std::find(print.settings.begin(), print.settings.end(), line))
          << c.options << ": " << line;
  }
  // Two copies, and nothing asked for beyond the record's own defaults.
  const PrintSettings plain = Map("", "2");
  // Whole lists are compared, so an added default argument or a changed order fails here.
  // outputOption=0 is sent even though the job did not ask for it.
  EXPECT_EQ((std::vector<std::string>{"--title", "Q3 report", "--copies", "2"}), plain.arguments);
  EXPECT_EQ((std::vector<std::string>{"outputOption=0"}), plain.settings);
}

TEST_F(CupsJobOptions, ValuesTheDescriptionOrTheDriverDoNotOfferAreRefusedWithTheReason) {
  // Several values lie just past a limit: a PIN of 5 digits instead of 4, a balance of 6 where 5
  // is the highest, and 0 copies. The HoldUser name has 25 characters, one more than
  // holdUserName[25] can hold beside its NUL.
  const struct {
    std::string options, copies, reason;
  } cases[] = {
      {"OutputOption=Confidential", "1",
       "OutputOption: 'Confidential' is not valid; valid values are Printer, Fax, ConfidentialPrint, ReservePrint, "
       "RepeatPrint, VerifyPrint"},
      {"job-password=12345", "1", "Please enter a 4-digit PIN."},
      {"job-password=1234 OutputOption=Fax", "1", "job-password: a PIN holds only Confidential Print jobs, not Fax"},
      {"BalanceCyan=6", "1", "BalanceCyan: '6' is not valid; valid values are -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5"},
      {"HoldUser=abcdefghijklmnopqrstuvwxy", "1", "HoldUser: 'abcdefghijklmnopqrstuvwxy' is not valid"},
      {"Watermark=Secret", "1", "Watermark: 'Secret' is not valid; valid values are None, Draft, Top__Secret___A"},
      {"OtherWatermark=Draft", "1", "OtherWatermark: needs a Watermark for the first pages"},
      {"number-up=3", "1", "number-up: '3' is not valid; valid values are 1, 2, 4, 6, 9 and 16"},
      {"sides=both", "1", "sides: 'both' is not valid"},
      {"orientation-requested=7", "1", "orientation-requested: '7' is not valid; valid values are 3 to 6"},
      {"media=Tabloid", "1", "media: 'Tabloid' is not a paper size or source of this printer"},
      {"", "0", "copies: '0' is not valid; valid values are 1 to 9999"},
  };
  for (const auto& c : cases) {
    try {
      Map(c.options, c.copies);
      // Reached only if Map returned without throwing. ADD_FAILURE does not stop the test, so the
      // remaining cases still run; an exception of another type is not caught here and ends the
      // test.
      ADD_FAILURE() << c.options << " was taken";
    } catch (const JobRefused& refused) {
      EXPECT_NE(std::string::npos, std::string(refused.what()).find(c.reason)) << refused.what();
    }
  }
}

// Other refusals quote the value they reject, as in '6' is not valid, but a PIN must not be
// repeated that way. An accepted PIN travels in the settings as holdPin, because a process's
// arguments can commonly be seen by other users.
TEST_F(CupsJobOptions, ThePinIsNeitherAnArgumentNorInARefusal) {
  const PrintSettings print = Map("job-password=1234");
  // Searches inside each argument, so a PIN embedded in a longer one, such as holdPin=1234, is
  // caught too.
  for (const std::string& argument : print.arguments) EXPECT_EQ(std::string::npos, argument.find("1234")) << argument;
  try {
    Map("job-password=99999");
    ADD_FAILURE() << "a five-digit PIN was taken";
  } catch (const JobRefused& refused) {
    EXPECT_EQ(std::string::npos, std::string(refused.what()).find("99999")) << refused.what();
  }
}

}  // namespace

// A printer without fax card, held jobs or manual colour: its queue offers only what it has.
TEST(CupsQueueDescription, OffersOnlyWhatThePrintersDescriptionHas) {
  const std::filesystem::path basic = kDemo.parent_path() / "quorvex-basic.ppd";
  qvx::test::TempDir temp;
  // No user watermarks are passed in, yet the Watermark option must still be offered, as checked
  // further down.
  const std::string description = qvx::MakeQueueDescription(basic, {});
  qvx::test::WriteFile(temp / "queue.ppd", description);
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile((temp / "queue.ppd").c_str()));
  ASSERT_TRUE(ppd) << description;
  // Searched for in the raw text because this is an attribute of the description, not an option
  // that ppdFindOption could return.
  EXPECT_EQ(std::string::npos, description.find("*cupsJobPassword"));
  ppd_option_t* output = ppdFindOption(ppd.get(), "OutputOption");
  // Has to be fatal, since the next check dereferences the pointer.
  ASSERT_NE(nullptr, output);
  EXPECT_EQ(1, output->num_choices);
  for (const char* absent : {"HoldUser", "KeepDuplicateHeldJobs", "FaxNumber", "ColorCorrection", "Tintwise"})
    EXPECT_EQ(nullptr, ppdFindOption(ppd.get(), absent)) << absent;
  EXPECT_NE(nullptr, ppdFindOption(ppd.get(), "Watermark"));
  // The filter is not installed here: CUPS' check of the filter's presence is left out.
  const std::string cupstestppd = qvx::test::FindProgram("cupstestppd");
  // A machine without cupstestppd fails this test rather than skipping it.
  ASSERT_FALSE(cupstestppd.empty());
  const qvx::test::RunResult checked =
      qvx::test::RunProgram(cupstestppd, {"-I", "filters", (temp / "queue.ppd").string()}, {});
  EXPECT_EQ(0, checked.status) << checked.out;

  // Three kinds of refusal: a PIN has its own message, an option missing from the queue is named
  // as not offered, and a missing choice of an existing option is answered with the choices left,
  // here Printer alone.
  const struct {
    std::string options, reason;
  } refused[] = {
      {"job-password=1234", "job-password: this printer does not hold confidential jobs"},
      {"FaxNumber=5551234", "FaxNumber: this printer does not offer it"},
      {"OutputOption=Fax", "OutputOption: 'Fax' is not valid; valid values are Printer"},
  };
  for (const auto& c : refused) {
    try {
      // Calls MapJob directly, because the fixture's Map is bound to the Demo printer's
      // description.
      MapJob(ppd.get(), {"alice", "t", "1", c.options});
      ADD_FAILURE() << c.options << " was taken";
    } catch (const JobRefused& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.reason)) << e.what();
    }
  }
}
