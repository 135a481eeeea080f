// qvx print's settings from a file or pipe (--settings), as the CUPS filter passes the PIN, and
// any feature of the printer description by its keyword (--feature).
#include <gtest/gtest.h>

#include <string>

#include "print_watermark_support.h"
#include "qvx_run_support.h"

namespace {

using qvx::test::ReadFile;
using qvx::test::RunResult;

class PrintSettingsFile : public testing::Test, public qvx::test::PrintTest {
 protected:
  std::string Document() { return TextDocument("note.txt", {"Hello"}); }
};

TEST_F(PrintSettingsFile, SettingsLinesSetTheRecordAsSetDoes) {
  // Mixes a CRLF ending, an empty line and plain LF endings: the carriage return must not end up
  // in the value 4, nor the empty line count as a setting without a value.
  qvx::test::WriteFile(*this / "settings", "outputOption=4\r\nholdUserName=alice\n\nholdPin=1234\n");
  const RunResult printed = Print("job.prn", {"--settings", (*this / "settings").string(), Document()});
  ASSERT_EQ(0, printed.status) << printed.err;
  // Searched for as one string, so the four lines must also stand together and in this order. HOLD
  // and HOLDTYPE have no line of their own in the settings file.
  EXPECT_NE(std::string::npos, ReadFile(*this / "job.prn")
                                   .find("@PJL SET USERNAME = \"alice\"\n@PJL SET HOLD = ON\n"
                                         "@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDKEY = \"1234\"\n"));

  // One case for each kind of refusal: a line without an equals sign, a number outside its field's
  // range (9 where 0 to 7 are valid), and a PIN with digits outside 1 to 6, here the 7 and 8 of
  // 1278. The 1234 above passes that last rule.
  const struct {
    std::string settings, error;
  } refused[] = {
      {"holdPin\n", "--settings needs FIELD=VALUE lines, not 'holdPin'"},
      {"outputOption=9\n", "outputOption: 9 is not valid; valid values are 0 to 7"},
      {"outputOption=4\nholdUserName=alice\nholdPin=1278\n", "Invalid characters for PIN.  Must be digits 1-6."},
  };
  // Each round overwrites the same settings file, so a case sees only its own lines.
  for (const auto& c : refused) {
    qvx::test::WriteFile(*this / "settings", c.settings);
    const RunResult failed = Print("refused.prn", {"--settings", (*this / "settings").string(), Document()});
    EXPECT_NE(0, failed.status) << c.settings;
    EXPECT_NE(std::string::npos, failed.err.find(c.error)) << failed.err;
  }
  const RunResult missing = Print("missing.prn", {"--settings", (*this / "none").string(), Document()});
  EXPECT_NE(std::string::npos, missing.err.find("cannot read the settings in")) << missing.err;
}

TEST_F(PrintSettingsFile, FeatureSelectsAnOptionOfThePrinterDescription) {
  const RunResult printed = Print("job.prn", {"--feature", "InputSlot=Tray2", Document()});
  ASSERT_EQ(0, printed.status) << printed.err;
  const std::string job = ReadFile(*this / "job.prn");
  // The option's code must follow its feature comment directly, which shows that the tray is
  // really selected and not just named.
  EXPECT_NE(std::string::npos, job.find("%%BeginFeature: *InputSlot Tray2\n<</MediaPosition 1>>setpagedevice\n"));
  // The chosen tray replaces the other one: a job naming both would leave the result to whichever
  // came last.
  EXPECT_EQ(std::string::npos, job.find("*InputSlot Tray1"));

  // An option the description lacks is named together with its keyword; an unknown paper size gets
  // a message of its own.
  const RunResult unknown = Print("unknown.prn", {"--feature", "InputSlot=Tray9", Document()});
  EXPECT_NE(std::string::npos, unknown.err.find("the printer's description has no Tray9 for InputSlot")) << unknown.err;
  const RunResult paper = Print("paper.prn", {"--paper", "Tabloid", Document()});
  EXPECT_NE(std::string::npos, paper.err.find("the printer has no paper size 'Tabloid'")) << paper.err;
}

}  // namespace
