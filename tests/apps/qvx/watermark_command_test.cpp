// qvx watermark list and show, run as the built program: the library of the printer's driver as a
// new user first sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_watermark_support.h"

namespace {

using qvx::test::PrintTest;
using qvx::test::RunQvx;

// PrintTest is mixed in beside testing::Test so that the bodies can call root() and hand the same
// value to each RunQvx of a test.
class WatermarkCommand : public testing::Test, public PrintTest {};

TEST_F(WatermarkCommand, ListsAndShowsTheDefaultLibrary) {
  const qvx::test::RunResult list = RunQvx(root(), {"watermark", "list", "-P", "Demo"});
  // A failed command stops the test here with its own error text, instead of a series of names
  // that were not found.
  ASSERT_EQ(0, list.status) << list.err;
  // Each name is searched together with its newline, so it has to end a line of the output.
  // Neither the order of the names nor the text before them is checked.
  for (const char* name : {"Draft\n", "Confidential\n", "Username\n", "Date and Time\n"})
    EXPECT_NE(std::string::npos, list.out.find(name)) << list.out;

  const qvx::test::RunResult show = RunQvx(root(), {"watermark", "show", "-P", "Demo", "Username"});
  ASSERT_EQ(0, show.status) << show.err;
  // The placeholder is expected unexpanded, and both spaces after the colon count. Lines beyond
  // these would pass.
  for (const char* line : {"name = Username\n", "text = User:  %Username%\n", "fontFace = Arial\n", "fontSize = 8\n",
                           "position = 2\n", "dynamicText = 1\n", "intensity = 100\n"})
    EXPECT_NE(std::string::npos, show.out.find(line)) << line << " in\n" << show.out;
}

TEST_F(WatermarkCommand, UnknownWatermarksAndPrintersAreErrors) {
  const qvx::test::RunResult watermark = RunQvx(root(), {"watermark", "show", "-P", "Demo", "Secret"});
  EXPECT_EQ(1, watermark.status);
  EXPECT_NE(std::string::npos, watermark.err.find("no watermark named 'Secret'")) << watermark.err;
  // Every command that opens a printer says the same of a missing one.
  const std::vector<std::vector<std::string>> commands = {{"watermark", "list", "-P", "Nowhere"},
                                                          {"printer", "show", "Nowhere"},
                                                          {"printer", "remove", "Nowhere"},
                                                          {"job", "list", "-P", "Nowhere"}};
  for (const std::vector<std::string>& command : commands) {
    // The first two words tell the four commands apart in a failure message, and EXPECT lets the
    // remaining ones still run.
    const qvx::test::RunResult printer = RunQvx(root(), command);
    EXPECT_EQ(1, printer.status) << command[0] << " " << command[1];
    EXPECT_NE(std::string::npos, printer.err.find("no printer named 'Nowhere'")) << printer.err;
  }
}

}  // namespace
