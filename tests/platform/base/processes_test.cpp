/*
 * Covers the splitting of a command line into arguments and the starting, waiting and exit codes
 * of processes. The table test calls SplitCommandLine directly, while the fixture's tests hand
 * whole lines to CreateProcessW. Run sends the child's standard output to a file, waits for the
 * child to end and then reads the file back. The helper program exits with its argument count, so
 * one run checks both the number and the text of the arguments.
 */
#include <gtest/gtest.h>
#include <winbase.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/unicode.h"

namespace {

TEST(CommandLine, SplitsByThePublishedQuotingRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> arguments;
  };
  const Case cases[] = {
      {u"rundll32 /opt/qvx/panelkit.so,CreateManualDuplexDlg", {u"rundll32", u"/opt/qvx/panelkit.so,CreateManualDuplexDlg"}},
      {u"\"/path with/prog\" a  b\tc", {u"/path with/prog", u"a", u"b", u"c"}},
      {u"p \"two words\" x\"y z\"w", {u"p", u"two words", u"xy zw"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},      // 3 backslashes + quote: one backslash, literal quote
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},  // 2 backslashes + quote: one backslash, quote ends
      {u"p a\\b\\\\c", {u"p", u"a\\b\\\\c"}},    // backslashes without a quote are literal
      {u"p \"say \"\"hi\"\"\"", {u"p", u"say \"hi\""}},
      {u"p \"\"", {u"p", u""}},
      {u"C:\\dir\\prog.exe arg", {u"C:\\dir\\prog.exe", u"arg"}},  // the program name keeps backslashes
      {u"   ", {}},
  };
  // Within quotes a doubled quote stands for one literal quote: in \"say \"\"hi\"\"\" the two
  // pairs become the quotes around hi and the last single one closes the argument. An empty pair
  // of quotes still yields an argument, while a line of blanks yields none.
  for (const Case& c : cases) {
    SCOPED_TRACE(qvx::base::ToUtf8(c.line));
    EXPECT_EQ(c.arguments, qvx::base::SplitCommandLine(c.line));
  }
}

class ProcessTest : public testing::Test {
 protected:
  // Runs the command line with standard output in a file; returns the exit code and the output.
  DWORD Run(std::u16string commandLine, std::string* output, LPCWSTR directory = nullptr) {
    // QVX_ROOT has to be set before Run is called, as its value goes straight into the path.
    const std::u16string outPath =
        qvx::base::FromUtf8((std::filesystem::path(std::getenv("QVX_ROOT")) / "stdout").string());
    // CREATE_ALWAYS empties the file, so nothing from an earlier run can show up in this output.
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, out);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    startup.hStdOutput = out;
    PROCESS_INFORMATION info{};
    // The command line is passed as a writable buffer, hence the parameter taken by value. The
    // TRUE lets the child inherit handles, which it needs to write to out.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, directory,
                        &startup, &info)) {
      CloseHandle(out);
      // As a DWORD this is 4294967294, which matches no argument count, so a failed start cannot
      // pass for an exit code. The output string stays untouched.
      return static_cast<DWORD>(-2);
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 10000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    output->assign(4096, '\0');
    // Reading has to begin at the start of the file, wherever the writing left the position. At
    // most 4096 bytes are read, and resize then cuts the string to what arrived.
    SetFilePointer(out, 0, nullptr, FILE_BEGIN);
    DWORD got = 0;
    ReadFile(out, output->data(), 4096, &got, nullptr);
    output->resize(got);
    CloseHandle(out);
    return code;
  }
};

TEST_F(ProcessTest, ProgramGetsTheQuotedArgumentsWithoutAShell) {
  std::string output;
  // A bare name is found beside the running program; shell syntax reaches it untouched.
  ASSERT_EQ(3u, Run(u"base_print_args \"two words\" $HOME;echo a\\\"b", &output));
  // The length is given because the literal contains NUL bytes and would otherwise end at the
  // first: 10 + 11 + 4 = 25 bytes, terminators included.
  EXPECT_EQ(std::string("two words\0$HOME;echo\0a\"b\0", 25), output);
}

TEST_F(ProcessTest, RunsInTheRequestedDirectory) {
  // The helper is named by its absolute path, which holds whatever directory the child starts in,
  // and quoted so that blanks in the path do not split it.
  const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "base_print_args").string();
  std::string output;
  ASSERT_EQ(1u, Run(qvx::base::FromUtf8("\"" + program + "\" é"), &output, u"/"));
  EXPECT_EQ(std::string("\xC3\xA9\0", 3), output);
}

TEST_F(ProcessTest, MissingProgramsAndRunningProcesses) {
  std::u16string missing = u"no-such-program-anywhere arg";
  STARTUPINFOW startup{sizeof(STARTUPINFOW)};
  PROCESS_INFORMATION info{};
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

  std::u16string sleeper = u"sleep 5";
  ASSERT_TRUE(CreateProcessW(nullptr, sleeper.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  // The child sleeps for 5 seconds and the wait lasts 50 ms, so it times out and the exit code
  // reads STILL_ACTIVE.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(info.hProcess, 50));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
  // Closing the handles of a running process neither waits nor kills it.
  EXPECT_TRUE(CloseHandle(info.hThread));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  // The closed handle no longer names a process, so the wait fails instead of timing out.
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(info.hProcess, 0));
  // With both handles closed the process id is the remaining way to reach the child, which would
  // otherwise sleep on after the test.
  kill(static_cast<pid_t>(info.dwProcessId), SIGTERM);
}

}  // namespace
