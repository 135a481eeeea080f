// qvx profile list, export and import, run as the built program: a profile taken out into a file
// and back in is the same, value for value; a file of another model or version, or one cut off
// or wrong anywhere, is refused whole; the wizard's checks answer with their messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print_watermark_support.h"

namespace {

using qvx::test::PrintTest;
using qvx::test::ReadFile;
using qvx::test::RunQvx;
using qvx::test::RunResult;
using qvx::test::WriteFile;

// Where the tests look for stored profiles, with one subkey for each profile name. Reading it
// through qvx reg checks what was stored without relying on the profile command's own output.
constexpr const char* kProfileKey = "HKCU\\Software\\Quorvex\\PSPlugIn\\Quorvex Demo PS\\Profiles";

// Replaces the first match only. Text that is not found is a test failure, since a case would
// otherwise run on an unedited file and prove nothing; the text then comes back unchanged.
std::string Replaced(std::string text, const std::string& line, const std::string& by) {
  const size_t at = text.find(line);
  EXPECT_NE(std::string::npos, at) << line;
  if (at != std::string::npos) text.replace(at, line.size(), by);
  return text;
}

// Runs qvx against the state root that PrintTest supplies, with the profile files kept in the
// test's own folder. List shows profiles as the command reports them, Stored as the registry holds
// them.
class ProfileCommand : public testing::Test, public PrintTest {
 protected:
  // A profile file as a person might write one: core options and every setting, some changed.
  std::string HandWritten(const std::string& name) {
    // The settings are taken from the program's own listing, so the file has a line for each
    // setting it shows and no list has to be kept here.
    const RunResult settings = RunQvx(root(), {"devmode", "show"});
    EXPECT_EQ(0, settings.status) << settings.err;
    std::string listing = Replaced(settings.out, "watermarksOn = 0\n", "watermarksOn = 1\n");
    listing = Replaced(listing, "holdUserName = \n", "holdUserName = alice\n");
    listing = Replaced(listing, "faxCover.comments = \n", "faxCover.comments = Two lines\\nand a \\\\ backslash\n");
    return "# Quorvex personal profile\nformat = 1\nmodel = Quorvex Demo PS\nprofile = " + name +
           "\ndescription = Board papers\nlong-description = \noption.16 = 2\noption.9 = 5\n"
           "text.Banner \\x3D text: = Signed copy\n" + listing + "end\n";
  }
  RunResult Profile(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"profile"};
    command.insert(command.end(), args.begin(), args.end());
    return RunQvx(root(), command);
  }
  std::string List() { return Profile({"list", "-P", "Demo"}).out; }
  std::string Stored() { return RunQvx(root(), {"reg", "query", kProfileKey, "/s"}).out; }
  std::string File(const std::string& name) { return (*this / name).string(); }
};

TEST_F(ProfileCommand, AProfileExportedRemovedAndImportedIsTheSameValueForValue) {
  WriteFile(*this / "hand.dcf", HandWritten("Board pack"));
  const RunResult imported = Profile({"import", "-P", "Demo", File("hand.dcf")});
  ASSERT_EQ(0, imported.status) << imported.err;
  EXPECT_EQ("Board pack\n", List());
  // The whole subtree as text, kept for comparison after the round trip.
  const std::string before = Stored();
  // The file's forms turn into typed values: option.16 = 2 is a REG_DWORD 0x2, and \x3D in the
  // name is stored as a plain equals sign.
  for (const char* value : {"16    REG_DWORD    0x2", "9    REG_DWORD    0x5", "Banner = text:    REG_SZ    Signed copy",
                            "CustomDevData    REG_BINARY"})
    EXPECT_NE(std::string::npos, before.find(value)) << value << " in\n" << before;

  const RunResult exported = Profile({"export", "-P", "Demo", "Board pack", File("board.dcf")});
  ASSERT_EQ(0, exported.status) << exported.err;
  const std::string file = ReadFile(*this / "board.dcf");
  // The description is not the imported "Board papers": an export without --description writes the
  // profile's name there. The escapes must come out as they went in.
  for (const char* line : {"format = 1\n", "model = Quorvex Demo PS\n", "profile = Board pack\n",
                           "description = Board pack\n", "option.16 = 2\n", "text.Banner \\x3D text: = Signed copy\n",
                           "holdUserName = alice\n", "faxCover.comments = Two lines\\nand a \\\\ backslash\n"})
    EXPECT_NE(std::string::npos, file.find(line)) << line << " in\n" << file;
  EXPECT_TRUE(file.ends_with("\nend\n"));

  // Removed through the registry because import refuses a name already in use.
  ASSERT_EQ(0, RunQvx(root(), {"reg", "delete", std::string(kProfileKey) + "\\Board pack", "/f"}).status);
  EXPECT_EQ("", List());
  const RunResult back = Profile({"import", "-P", "Demo", File("board.dcf")});
  ASSERT_EQ(0, back.status) << back.err;
  // Equal text means the same names, types, values and order. It holds although the description
  // lines of the two imported files differ.
  EXPECT_EQ(before, Stored());

  // --name overrides the name in the file, so the same file can be imported beside the profile it
  // came from.
  const RunResult renamed = Profile({"import", "-P", "Demo", File("board.dcf"), "--name", "Copy"});
  ASSERT_EQ(0, renamed.status) << renamed.err;
  EXPECT_EQ("Board pack\nCopy\n", List());
}

TEST_F(ProfileCommand, AFileThatIsWrongAnywhereIsRefusedWholeWithTheReason) {
  const std::string good = HandWritten("Refused");
  struct Bad {
    std::string file;
    std::string reason;
  };
  // Each case makes one edit to a good file, so the reason can only come from that edit. Dropping
  // the last 4 characters removes exactly "end\n". Other cases go out of range, drop a line,
  // repeat one, or add text after the end.
  const std::vector<Bad> cases = {
      {Replaced(good, "model = Quorvex Demo PS", "model = Other PS"),
       "line 3 of the profile file: the profile is for the model 'Other PS', not for this printer's 'Quorvex Demo PS'"},
      {Replaced(good, "format = 1", "format = 2"), "the file is a profile of format version 2; this qvx reads version 1"},
      {good.substr(0, good.size() - 4), "the profile file ends before its 'end' line: it is cut off"},
      {Replaced(good, "watermarkOrder = 0\n", "watermarkOrder = 9\n"), "watermarkOrder: 9 is not valid; valid values are 0 to 3"},
      {Replaced(good, "rotate180 = 0\n", ""), "the profile file has no line for the setting rotate180"},
      {Replaced(good, "rotate180 = 0\n", "rotate180 = 0\nrotate180 = 1\n"), "'rotate180' is given twice"},
      {Replaced(good, "option.9 = 5\n", "option.9 = five\n"), "the option's selection 'five' is not a number"},
      {Replaced(good, "option.9 = 5\n", "colour = red\n"), "'colour' is neither a core option nor a setting"},
      {Replaced(good, "end\n", "end\nrotate180 = 1\n"), "the profile file goes on after its 'end' line"},
  };
  for (const Bad& bad : cases) {
    WriteFile(*this / "bad.dcf", bad.file);
    const RunResult result = Profile({"import", "-P", "Demo", File("bad.dcf")});
    EXPECT_EQ(1, result.status) << bad.reason;
    EXPECT_NE(std::string::npos, result.err.find(bad.reason)) << result.err;
    // The cases share one state root, so a profile kept by mistake would show here at once and in
    // the cases after it.
    EXPECT_EQ("", List()) << "nothing of it is kept: " << bad.reason;
  }
}

TEST_F(ProfileCommand, TheWizardsChecksAnswerWithItsMessages) {
  WriteFile(*this / "hand.dcf", HandWritten("Board pack"));
  // The cases below need this profile: some clash with its name and others export it.
  ASSERT_EQ(0, Profile({"import", "-P", "Demo", File("hand.dcf")}).status);

  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  // Names clash without regard to case, and the message quotes the name as typed, "BOARD PACK". An
  // empty --description is refused, while leaving the option out is allowed.
  const std::vector<Refusal> refusals = {
      {{"import", "-P", "Demo", File("missing.dcf")}, "The filename you entered could not be found."},
      {{"import", "-P", "Demo", File("hand.dcf")},
       "\"Board pack\" is already being used for another Personal Profile. Please use a new name."},
      {{"import", "-P", "Demo", File("hand.dcf"), "--name", "BOARD PACK"}, "\"BOARD PACK\" is already being used"},
      {{"import", "-P", "Demo", File("hand.dcf"), "--name", "..\\Watermarks"},
       "You can not save a profile with a period, slash, or back slash in the name."},
      {{"import", "-P", "Demo", File("hand.dcf"), "--name", "factory defaults"},
       "The name of the profile can not be either \"Factory Defaults\" or \"<Unknown Profile>.\""},
      {{"export", "-P", "Demo", "Board pack", File("hand.dcf")},
       "File \"" + File("hand.dcf") + "\" already exists. Are you sure you want to overwrite the existing file?"},
      {{"export", "-P", "Demo", "Board pack", File("no-folder/board.dcf")}, "The filename you entered could not be opened."},
      {{"export", "-P", "Demo", "Board pack", File("new.dcf"), "--description", ""},
       "You have to give same name for this Exported Profile."},
      {{"export", "-P", "Demo", "Elsewhere", File("new.dcf")}, "no profile named 'Elsewhere'"},
  };
  // Taken before the refusals, since one of them exports onto this very file.
  const std::string original = ReadFile(*this / "hand.dcf");
  for (const Refusal& refusal : refusals) {
    const RunResult result = Profile(refusal.args);
    EXPECT_EQ(1, result.status) << refusal.message;
    EXPECT_NE(std::string::npos, result.err.find(refusal.message)) << result.err;
  }
  EXPECT_EQ(original, ReadFile(*this / "hand.dcf")) << "not overwritten without --overwrite";
  // Two of the refused exports name new.dcf as their target.
  EXPECT_FALSE(std::filesystem::exists(*this / "new.dcf")) << "a refused export leaves no file";
  EXPECT_EQ("Board pack\n", List());

  const RunResult overwritten = Profile({"export", "-P", "Demo", "Board pack", File("hand.dcf"), "--overwrite"});
  ASSERT_EQ(0, overwritten.status) << overwritten.err;
  // The description line alone makes the export differ from the handwritten text, so a difference
  // shows that the file was replaced.
  EXPECT_NE(original, ReadFile(*this / "hand.dcf"));
  // Status 2 marks wrong usage, apart from the 1 of a refused request.
  EXPECT_EQ(2, Profile({"list", "-P", "Demo", "extra"}).status);
}

}  // namespace
