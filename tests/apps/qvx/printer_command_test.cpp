// qvx printer as a user runs it: names a printer cannot have are refused before anything is
// installed, names that used to share a file no longer do, and a printer's port can be mended.
#include <gtest/gtest.h>

#include <string>

#include "qvx_run_support.h"

namespace {

using qvx::test::RunQvx;
using qvx::test::TempDir;

const std::string kDemo = (std::filesystem::path(__FILE__).parent_path() / "../../../printers/quorvex-demo.ppd").string();

TEST(PrinterCommand, NamesThePlatformRefusesInstallNothing) {
  TempDir root;
  // The 221 characters are one more than the longest accepted name, which is tried after the loop.
  const std::string cases[] = {"", std::string(221, 'n'), "two\nlines", "bell\x07", "back\\slash", "com,ma"};
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    const qvx::test::RunResult added = RunQvx(root.path(), {"printer", "add", name, "--ppd", kDemo});
    EXPECT_EQ(added.status, 1);
    EXPECT_NE(added.err.find("cannot be a printer name"), std::string::npos) << added.err;
    // The first newline must be the last character, so the message is a single line; a raw
    // "two\nlines" in it would break it earlier.
    EXPECT_EQ(added.err.find('\n'), added.err.size() - 1) << "the name is shown escaped";
    // All the names share one root, so anything an earlier refusal left behind would show up here
    // as well. The driver list shows that the PPD was not installed ahead of the name check.
    EXPECT_EQ(RunQvx(root.path(), {"printer", "list"}).out, "");
    EXPECT_EQ(RunQvx(root.path(), {"driver", "list"}).out, "");
  }
  const qvx::test::RunResult longest = RunQvx(root.path(), {"printer", "add", std::string(220, 'n'), "--ppd", kDemo});
  EXPECT_EQ(longest.status, 0) << longest.err;
  EXPECT_EQ(RunQvx(root.path(), {"printer", "show", std::string(220, 'n')}).status, 0);
}

TEST(PrinterCommand, PrintersWhoseNamesDifferNeverShareAPortFile) {
  TempDir root;
  std::string ports;
  // Names that simple schemes would merge: replacing the slash with an underscore turns a/b into
  // a_b, and escaping it without escaping the percent sign turns it into a%2Fb. The last name
  // would give a hidden file if used as it is.
  for (const std::string name : {"a/b", "a_b", "a%2Fb", ".hidden"}) {
    ASSERT_EQ(RunQvx(root.path(), {"printer", "add", name, "--ppd", kDemo}).status, 0) << name;
    const std::string shown = RunQvx(root.path(), {"printer", "show", name}).out;
    // 11 is the length of "port: file:", so start is the first character of the path.
    const size_t start = shown.find("port: file:") + 11;
    const std::string file = shown.substr(start, shown.find('\n', start) - start);
    // ports holds the paths seen so far, each ended by a newline, so a path that is only the
    // beginning of an earlier one does not count as shared.
    EXPECT_EQ(ports.find(file + "\n"), std::string::npos) << file;
    EXPECT_NE(std::filesystem::path(file).filename().string()[0], '.') << file;
    ports += file + "\n";
  }
}

TEST(PrinterCommand, APortCanBeMendedAndEveryCommandExplainsItself) {
  TempDir root;
  ASSERT_EQ(RunQvx(root.path(), {"printer", "add", "Office", "--ppd", kDemo}).status, 0);
  const qvx::test::RunResult wrong = RunQvx(root.path(), {"printer", "set", "Office", "--port", "lpt1"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("port 'lpt1': unknown kind of port"), std::string::npos) << wrong.err;
  const qvx::test::RunResult set =
      RunQvx(root.path(), {"printer", "set", "Office", "--port", "socket://printer.example"});
  ASSERT_EQ(set.status, 0) << set.err;
  // The address was given without a port number, and 9100 is filled in. The newline in the
  // expected text makes sure the line ends there.
  EXPECT_NE(RunQvx(root.path(), {"printer", "show", "Office"}).out.find("port: socket://printer.example:9100\n"),
            std::string::npos);
  // Help is asked for in its long, short and leading forms, after a command or a subcommand. The
  // arguments those commands normally take are left out, yet each must succeed and print to
  // standard output.
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"print", "--help"}, {"printer", "set", "--help"}, {"job", "remove", "-h"},
        {"help", "devmode"}, {"reg", "query", "--help"}, {"watermark", "preview", "--help"}, {"driver", "--help"}}) {
    const qvx::test::RunResult help = RunQvx(root.path(), asked);
    EXPECT_EQ(help.status, 0) << asked[0] << " " << help.err;
    // The usage line names the top-level command: "printer set --help" expects "usage: qvx
    // printer", while "help devmode" takes its second word.
    EXPECT_NE(help.out.find("usage: qvx " + (asked[0] == "help" ? asked[1] : asked[0])), std::string::npos)
        << help.out;
  }
}

}  // namespace
