// A held job's PIN given without the command line: asked on the terminal (without echo) or read
// from a file. Either way it reaches the job, and never the process list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "print_watermark_support.h"

namespace {

const std::string kLetter = (std::filesystem::path(__FILE__).parent_path() / "../../../samples/letter.ps").string();
// The closing quote right after the digits matters: the newline that ends the PIN in the file, or
// that is typed on the terminal, must not become part of the key.
const std::string kPinLine = "@PJL SET HOLDKEY = \"2456\"";

// The PIN options go in just before the document, which stays last. With a bare --pin the
// document's path therefore follows it directly, and the job only comes out right if qvx does not
// take that path as the PIN.
std::vector<std::string> HeldJob(const std::string& job, std::vector<std::string> pin) {
  std::vector<std::string> args = {"print", "-P", "Demo", "-o", job, "--hold", "confidential", "--user", "ann"};
  args.insert(args.end(), pin.begin(), pin.end());
  args.push_back(kLetter);
  return args;
}

TEST(PrintPin, APinFileGivesTheJobItsPin) {
  qvx::test::PrintTest test;
  qvx::test::WriteFile(test / "pin", "2456\n");
  const qvx::test::RunResult run = qvx::test::RunQvx(test.root(), HeldJob((test / "job.prn").string(), {"--pin-file", (test / "pin").string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(qvx::test::ReadFile(test / "job.prn").find(kPinLine), std::string::npos);
  // A PIN file that cannot be read ends the run with status 1 and leaves no job file behind, so
  // nothing is written without its PIN.
  const qvx::test::RunResult missing =
      qvx::test::RunQvx(test.root(), HeldJob((test / "other.prn").string(), {"--pin-file", (test / "nope").string()}));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the PIN from"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(test / "other.prn"));
}

TEST(PrintPin, PinWithoutAValueAsksOnTheTerminalWithoutEcho) {
  qvx::test::PrintTest test;
  const std::string job = (test / "job.prn").string();
  std::vector<std::string> args = HeldJob(job, {"--pin"});
  // The program name has to go in before the pointers are taken: argv points into the strings of
  // args, and a later insert would move them.
  args.insert(args.begin(), QVX_BINARY);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int terminal = -1;
  // The child gets the new terminal as its input, output and error, so the prompt and the closing
  // message both arrive through this one descriptor.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("QVX_ROOT", test.root().c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Everything the terminal shows, until the prompt has come (and then until qvx ends).
  std::string shown;
  // Returns when the text has come or when the terminal gives no more, so the caller checks shown
  // itself. The text is never cleared, which lets the last check cover the whole session.
  const auto readUntil = [&](const std::string& wanted) {
    char buffer[256];
    while (shown.find(wanted) == std::string::npos) {
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) return;
      shown.append(buffer, size_t(got));
    }
  };
  readUntil("PIN: ");
  ASSERT_NE(shown.find("PIN: "), std::string::npos) << shown;
  // Sent only after the prompt has been seen, since a terminal still echoing would show the digits
  // itself.
  ASSERT_EQ(::write(terminal, "2456\n", 5), 5);
  readUntil("written to");
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  EXPECT_EQ(shown.find("2456"), std::string::npos) << "the PIN was echoed: " << shown;
  EXPECT_NE(qvx::test::ReadFile(job).find(kPinLine), std::string::npos);
}

}  // namespace
