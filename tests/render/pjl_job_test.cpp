// The PJL job header and trailer, byte for byte, for every output option and colour setting.
#include <gtest/gtest.h>
#include <winbase.h>

#include <cstdlib>

#include "render_job.h"

namespace {

// The universal exit sequence: it ends the current printer language and returns the printer to
// PJL.
const std::string UEL = "\x1b%-12345X";
// The blank before the line end is part of the expected bytes.
const std::string ENTER = "@PJL ENTER LANGUAGE = Postscript \n";

std::string HostName() {
  char name[17] = {};
  DWORD size = sizeof name;
  // The host name differs from machine to machine, so the expected header takes it at run time. If
  // the call fails, an empty name is expected.
  return GetComputerNameA(name, &size) ? name : "";
}

template <size_t N>
void SetText(WCHAR (&field)[N], const std::u16string& text) {
  // Longer text is cut to leave one element for the terminator, which copy does not write.
  const size_t length = std::min(text.size(), N - 1);
  text.copy(field, length);
  field[length] = 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A job whose document was started under a name.
struct NamedJob : RenderJob {
  // The base class is complete before this body runs, so the hook can already be called. Later
  // expectations use "Report" as the default name.
  explicit NamedJob(const char16_t* name = u"Report") { StartDoc(name, 7); }
};

TEST(PjlJobStart, UserHostAndJobName) {
  NamedJob job(u"Quarterly report");
  EXPECT_EQ(job.Inject(PSINJECT_BEGINSTREAM),
            UEL + "@PJL JOB\n@PJL SET QMULTIPAGEPRINT=OFF\n@PJL QJOBINFO USERID = \"tester\" HOSTID = \"" + HostName() +
                "\"\n@PJL SET JOBNAME = \"Quarterly report\"\n");
}

TEST(PjlJobStart, AccountNumberOnlyWhenSwitchedOn) {
  NamedJob job;
  SetText(job.devmode.accountNumber, u"4711");
  const std::string plain = job.Inject(PSINJECT_BEGINSTREAM);
  // A number without the switch is not written. Once switched on, it joins the QJOBINFO line
  // behind the host id and does not start a line of its own.
  EXPECT_EQ(plain.find("ACCOUNTNUMBER"), std::string::npos);
  job.devmode.accountNumberOn = 1;
  EXPECT_NE(job.Inject(PSINJECT_BEGINSTREAM).find("HOSTID = \"" + HostName() + "\" ACCOUNTNUMBER = \"4711\"\n"),
            std::string::npos);
}

TEST(PjlJobStart, EmptyDocumentNameStillGivesTheJobName) {
  // No document is started here, so the name in the state is still empty. The line is written all
  // the same, with empty quotes.
  RenderJob job;
  EXPECT_TRUE(EndsWith(job.Inject(PSINJECT_BEGINSTREAM), "\"\n@PJL SET JOBNAME = \"\"\n"));
}

TEST(PjlJobEnd, ClosesTheJob) {
  RenderJob job;
  // The exit sequence stands before, between and after the two commands, so the ready message is
  // cleared and the job closed as separate pieces of PJL.
  EXPECT_EQ(job.Inject(PSINJECT_EOF), UEL + "@PJL RDYMSG DISPLAY = \"\"\n" + UEL + "@PJL EOJ\n" + UEL);
}

struct OutputCase {
  OutputOption option;
  std::string commands;  // what comes before the ready message
};

TEST(PjlJobSettings, PerOutputOption) {
  const OutputCase cases[] = {
      {OutputOption::Printer, ""},
      {OutputOption::File, ""},
      {OutputOption::Eps, ""},
      {OutputOption::Fax,
       "@PJL QFAX PHONENUMBER = \"0123 456\" STATIONID = \"Front desk\"\n@PJL SET QFAXRESOLUTION = FINE\n"},
      {OutputOption::ConfidentialPrint,
       "@PJL SET USERNAME = \"jdoe\"\n@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDKEY = \"1234\"\n"},
      {OutputOption::ReservePrint, "@PJL SET USERNAME = \"jdoe\"\n@PJL SET HOLD = STORE\n"},
      {OutputOption::RepeatPrint, "@PJL SET USERNAME = \"jdoe\"\n@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PUBLIC\n"},
      {OutputOption::VerifyPrint, "@PJL SET USERNAME = \"jdoe\"\n@PJL SET HOLD = PROOF\n@PJL SET QTY = 5\n"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << static_cast<int>(c.option));
    NamedJob job;
    job.devmode.outputOption = c.option;
    // All hold and fax fields and the copy count are filled for every option, so a value that
    // leaks into the wrong option's commands would show. The 5 may appear only as QTY for
    // VerifyPrint.
    job.publicDm.dmCopies = 5;
    SetText(job.devmode.holdUserName, u"jdoe");
    SetText(job.devmode.holdPin, u"1234");
    SetText(job.devmode.faxCover.recipientFax, u"0123 456");
    SetText(job.devmode.faxCover.stationId, u"Front desk");
    job.devmode.faxCover.resolution = 3;  // not consulted: fine is the only resolution
    EXPECT_EQ(job.Inject(PSINJECT_PSADOBE), c.commands + "@PJL RDYMSG DISPLAY = \"Report\"\n" + ENTER);
  }
}

TEST(PjlJobSettings, EmptyHoldUserNameKeepsTheUserLine) {
  NamedJob job;
  job.devmode.outputOption = OutputOption::ReservePrint;
  EXPECT_EQ(job.Inject(PSINJECT_PSADOBE),
            "@PJL SET USERNAME = \"\"\n@PJL SET HOLD = STORE\n@PJL RDYMSG DISPLAY = \"Report\"\n" + ENTER);
}

TEST(PjlJobSettings, VerifyPrintWithoutPublicDevmodeWritesNoHoldCommands) {
  NamedJob job;
  job.devmode.outputOption = OutputOption::VerifyPrint;
  // The quantity comes from the public devmode. Without it the whole hold block goes, the user
  // name line included, and the job is left with just the ready message and the language switch.
  job.devobj.pPublicDM = nullptr;
  EXPECT_EQ(job.Inject(PSINJECT_PSADOBE), "@PJL RDYMSG DISPLAY = \"Report\"\n" + ENTER);
}

TEST(PjlJobSettings, DuplicateHeldJobsOnlyForHeldJobsOnPrintersWithTheFeature) {
  const struct {
    OutputOption option;
    bool feature;
    // Any nonzero value means keep: 7 gives SAVE just as 1 does.
    BOOL keep;
    const char* expected;  // nullptr: no line
  } cases[] = {
      {OutputOption::ConfidentialPrint, true, 1, "SAVE"}, {OutputOption::ReservePrint, true, 0, "DELETE"},
      {OutputOption::RepeatPrint, true, 7, "SAVE"},       {OutputOption::VerifyPrint, true, 0, "DELETE"},
      {OutputOption::VerifyPrint, false, 1, nullptr},     {OutputOption::Printer, true, 1, nullptr},
      {OutputOption::File, true, 1, nullptr},             {OutputOption::Eps, true, 1, nullptr},
      {OutputOption::Fax, true, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << static_cast<int>(c.option) << " feature " << c.feature);
    NamedJob job;
    job.devmode.outputOption = c.option;
    job.devmode.keepDuplicateHeldJobs = c.keep;
    // With the keyword in this set, EnumOptions no longer answers E_INVALIDARG, and that is how
    // the plug-in can tell that the printer has the feature.
    if (c.feature) job.core.features.insert("HasKeepPreviousPHJobs");
    const std::string settings = job.Inject(PSINJECT_PSADOBE);
    const size_t line = settings.find("@PJL SET QDUPLICATEHELDJOBS = ");
    if (c.expected == nullptr) {
      EXPECT_EQ(line, std::string::npos);
    } else {
      // Matching the end of the text also fixes the place of the line: after the hold commands and
      // directly before the ready message.
      EXPECT_TRUE(EndsWith(settings, std::string("@PJL SET QDUPLICATEHELDJOBS = ") + c.expected +
                                         "\n@PJL RDYMSG DISPLAY = \"Report\"\n" + ENTER));
    }
  }
}

struct ColorCase {
  const char* why;
  ColorSettings color;
  std::string lines;
};

TEST(PjlJobSettings, ColourLines) {
  // Values go by position: the correction, six manual object settings, the balance switch, cyan,
  // magenta, yellow and black, then toner saving. A member left out writes no line. Object
  // settings count only when the correction is exactly 3: with 9, MANUAL is written but no object
  // line follows. With the balance switch on, all four colours are written, even a 0; with it off,
  // none are. For toner saving only 2 gives ON, and 3 falls back to OFF.
  const ColorCase cases[] = {
      {"printer settings", {}, ""},
      {"correction off", {1, 1, 1, 1, 1, 1, 1}, "@PJL SET QCOLORCORRECTION = OFF\n"},
      {"correction auto", {2}, "@PJL SET QCOLORCORRECTION = AUTO\n"},
      {"manual, every object",
       {3, 1, 2, 3, 4, 1, 2},
       "@PJL SET QCOLORCORRECTION = MANUAL\n"
       "@PJL SET QMANUALCOLORRGBTEXT = SRGBVIVID\n"
       "@PJL SET QMANUALCOLORRGBGRAPHICS = VIVID\n"
       "@PJL SET QMANUALCOLORRGBIMAGE = SRGBDISPLAY\n"
       "@PJL SET QMANUALCOLORCMYKTEXT = USCMYK\n"
       "@PJL SET QMANUALCOLORCMYKGRAPHICS = EUROCMYK\n"
       "@PJL SET QMANUALCOLORCMYKIMAGE = OFF\n"},
      {"manual, printer setting and out-of-range objects",
       {3, 0, 5, 4, 3, 0, 9},
       "@PJL SET QCOLORCORRECTION = MANUAL\n"
       "@PJL SET QMANUALCOLORRGBGRAPHICS = OFF\n"
       "@PJL SET QMANUALCOLORCMYKIMAGE = VIVIDCMYK\n"},
      {"unvalidated correction", {9, 1, 1, 1, 1, 1, 1}, "@PJL SET QCOLORCORRECTION = MANUAL\n"},
      {"balance",
       {0, 0, 0, 0, 0, 0, 0, 1, 5, -5, -3, 0},
       "@PJL SET QCOLORBALANCECYAN = 5\n@PJL SET QCOLORBALANCEMAGENTA = -5\n"
       "@PJL SET QCOLORBALANCEYELLOW = -3\n@PJL SET QCOLORBALANCEBLACK = 0\n"},
      {"balance values without balance", {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5}, ""},
      {"toner saving off", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "@PJL SET QTINTWISE = OFF\n"},
      {"toner saving on", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, "@PJL SET QTINTWISE = ON\n"},
      {"toner saving unvalidated", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, "@PJL SET QTINTWISE = OFF\n"},
      {"everything",
       {2, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 2},
       "@PJL SET QCOLORCORRECTION = AUTO\n"
       "@PJL SET QCOLORBALANCECYAN = 1\n@PJL SET QCOLORBALANCEMAGENTA = 2\n"
       "@PJL SET QCOLORBALANCEYELLOW = 3\n@PJL SET QCOLORBALANCEBLACK = 4\n@PJL SET QTINTWISE = ON\n"},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.why);
    NamedJob job;
    // A held job is used so that the position is checked too: colour lines belong between the hold
    // commands and the ready message.
    job.devmode.outputOption = OutputOption::ConfidentialPrint;
    SetText(job.devmode.holdUserName, u"jdoe");
    SetText(job.devmode.holdPin, u"0000");
    job.devmode.color = c.color;
    EXPECT_EQ(job.Inject(PSINJECT_PSADOBE),
              "@PJL SET USERNAME = \"jdoe\"\n@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n"
              "@PJL SET HOLDKEY = \"0000\"\n" +
                  c.lines + "@PJL RDYMSG DISPLAY = \"Report\"\n" + ENTER);
  }
}

// Outside text can never end its quoted value early or start a line or escape of its own.
TEST(PjlQuotedValues, QuotesAndControlCharactersBecomeBlanks) {
  // Each bad character becomes one blank, so the length stays the same. The quote, carriage return
  // and line feed after "big" give three blanks, and the escape character before the percent sign
  // gives one.
  NamedJob job(u"A \"big\"\r\n@PJL SET HOLD = OFF\x1b%-12345X");
  job.devmode.outputOption = OutputOption::ConfidentialPrint;
  SetText(job.devmode.holdUserName, u"j\"doe\n");
  // The quote, the tab and U+0100 each end up as a blank, so the expected key is a 1 followed by
  // three blanks.
  SetText(job.devmode.holdPin, u"1\"\t\u0100");
  job.devmode.accountNumberOn = 1;
  SetText(job.devmode.accountNumber, u"12\"\n34");

  const std::string name = "A  big   @PJL SET HOLD = OFF %-12345X";
  const std::string start = job.Inject(PSINJECT_BEGINSTREAM);
  EXPECT_NE(start.find(" ACCOUNTNUMBER = \"12  34\"\n@PJL SET JOBNAME = \"" + name + "\"\n"), std::string::npos);
  EXPECT_EQ(job.Inject(PSINJECT_PSADOBE), "@PJL SET USERNAME = \"j doe \"\n@PJL SET HOLD = ON\n"
                                          "@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDKEY = \"1   \"\n"
                                          "@PJL RDYMSG DISPLAY = \"" + name + "\"\n" + ENTER);
}

TEST(PjlQuotedValues, FaxNumberAndStation) {
  NamedJob job;
  job.devmode.outputOption = OutputOption::Fax;
  // With its quotes intact, this text would close the phone number and add a station id of its
  // own. With blanks in their place it stays inside one quoted value.
  SetText(job.devmode.faxCover.recipientFax, u"555\" STATIONID = \"x");
  SetText(job.devmode.faxCover.stationId, u"HQ\n@PJL EOJ");
  const std::string fax = "@PJL QFAX PHONENUMBER = \"555  STATIONID =  x\" STATIONID = \"HQ @PJL EOJ\"\n";
  EXPECT_EQ(job.Inject(PSINJECT_PSADOBE).substr(0, fax.size()), fax);
}

TEST(PjlQuotedValues, UserName) {
  // The variable holds for the whole process. It is set before the job is built, and it has to go
  // back to "tester" because the header test expects that user.
  setenv("QVX_USER", "ev\"il\nname", 1);
  RenderJob job;
  const std::string start = job.Inject(PSINJECT_BEGINSTREAM);
  setenv("QVX_USER", "tester", 1);
  EXPECT_NE(start.find("@PJL QJOBINFO USERID = \"ev il name\" HOSTID = \""), std::string::npos);
}

TEST(PjlAnsiText, DocumentNameIsWrittenInTheAnsiCodePage) {
  // In the expected bytes the e with acute is E9 and the euro sign 80, as in code page 1252. The
  // last character has no place there and becomes a question mark.
  NamedJob job(u"Caf\u00e9 \u20ac \u4e2d");
  const std::string settings = job.Inject(PSINJECT_PSADOBE);
  EXPECT_EQ(settings, "@PJL RDYMSG DISPLAY = \"Caf\xe9 \x80 ?\"\n" + ENTER);
}

TEST(PjlJobStart, RecordTextsWithoutTerminatorAreCutAtTheirCapacity) {
  NamedJob job;
  job.devmode.accountNumberOn = 1;
  // Every element is filled, so the field has no terminator and the reader must stop at the
  // array's size.
  for (WCHAR& c : job.devmode.accountNumber) c = u'9';
  // Text in the padding and the field behind it, where an unbounded read would run on.
  const WCHAR more[] = {u'A', u'A', u'A'};
  // The offset is tied to the layout of the record and has to be changed with it. A read past the
  // field would put an A behind the nines, and the closing quote expected there would not match.
  std::memcpy(reinterpret_cast<BYTE*>(&job.devmode) + 2574, more, sizeof more);
  EXPECT_NE(job.Inject(PSINJECT_BEGINSTREAM).find(" ACCOUNTNUMBER = \"99999999999999999\"\n"), std::string::npos);
}

}  // namespace
