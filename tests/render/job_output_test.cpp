// Where finished job blocks go: dropped, written to the output file, or handed to the spooler.
#include <gtest/gtest.h>
#include <winspool.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render_job.h"

namespace {

// What the spooler was handed.
struct SpoolerCalls {
  std::vector<std::pair<HANDLE, std::string>> writes;
  // Set to FALSE, it makes the WritePrinter at the end of this file fail without recording the
  // block.
  BOOL result = TRUE;
} spooler;

// QVX_ROOT has to be set in the environment, since getenv gives null for a missing variable.
std::filesystem::path OutputDirectory() { return std::filesystem::path(std::getenv("QVX_ROOT")) / "output"; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class JobOutput : public testing::Test {
 protected:
  void SetUp() override {
    // The recorder is shared by the whole program, so each test has to clear what an earlier one
    // left.
    spooler = {};
    std::filesystem::create_directories(OutputDirectory());
    path_ = OutputDirectory() / testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::u16string wide = path_.u16string();
    // u16string::copy writes no terminator, so the next line has to add it. Otherwise the path
    // would run on into whatever the field held.
    wide.copy(job_.devmode.outputFilePath, wide.size());
    job_.devmode.outputFilePath[wide.size()] = 0;
  }
  // Each test starts without any earlier test's output files.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(OutputDirectory(), ignored);
  }

  HRESULT Write(const std::string& block, DWORD* written) {
    return job_.plugin->WritePrinter(&job_.devobj, const_cast<char*>(block.data()), static_cast<DWORD>(block.size()),
                                     written);
  }

  RenderJob job_;
  std::filesystem::path path_;
};

TEST_F(JobOutput, SupportProbe) {
  // A call with no arguments at all asks only whether the method is supported, and S_OK says yes.
  // As soon as one argument is given, the missing device makes it a failed write.
  EXPECT_EQ(job_.plugin->WritePrinter(nullptr, nullptr, 0, nullptr), S_OK);
  char byte = 0;
  DWORD written = 0;
  EXPECT_EQ(job_.plugin->WritePrinter(nullptr, &byte, 0, &written), S_FALSE);
  EXPECT_EQ(job_.plugin->WritePrinter(nullptr, nullptr, 1, &written), S_FALSE);
}

TEST_F(JobOutput, MissingArgumentsWriteNothing) {
  // The 99 must survive each refusal: when an argument is missing, the count is left untouched and
  // not set to 0.
  DWORD written = 99;
  EXPECT_EQ(job_.plugin->WritePrinter(&job_.devobj, nullptr, 4, &written), S_FALSE);
  EXPECT_EQ(Write("data", nullptr), S_FALSE);
  for (int missing = 0; missing < 3; ++missing) {
    DEVOBJ devobj = job_.devobj;
    if (missing == 0) devobj.pOEMDM = nullptr;
    if (missing == 1) devobj.pPublicDM = nullptr;
    if (missing == 2) devobj.hPrinter = nullptr;
    char block[] = "data";
    EXPECT_EQ(job_.plugin->WritePrinter(&devobj, block, 4, &written), S_FALSE) << "missing " << missing;
  }
  EXPECT_EQ(written, 99u);
  EXPECT_TRUE(spooler.writes.empty());
}

TEST_F(JobOutput, SuppressedOutputIsDroppedForEveryOption) {
  job_.devmode.suppressOutput = 1;
  // Suppression comes before the choice of target, so neither file nor spooler is touched for
  // values 0 to 7. The call reports success with 0 bytes written.
  for (DWORD option = 0; option <= 7; ++option) {
    job_.devmode.outputOption = static_cast<OutputOption>(option);
    DWORD written = 99;
    EXPECT_EQ(Write("data", &written), S_OK);
    EXPECT_EQ(written, 0u);
  }
  EXPECT_TRUE(spooler.writes.empty());
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(JobOutput, FileAndEpsStartAFreshFileThenAppend) {
  for (OutputOption option : {OutputOption::File, OutputOption::Eps}) {
    SCOPED_TRACE(static_cast<int>(option));
    // A plug-in object remembers that it has begun its file. Sharing one job would make the second
    // option append and not start afresh.
    RenderJob job;
    job.devmode = job_.devmode;
    job.devmode.outputOption = option;
    // Old content longer than the first block: if the file were overwritten without being
    // truncated, 90 of these characters would remain.
    std::ofstream(path_, std::ios::binary) << std::string(100, 'x');
    char first[] = "0123456789";
    char second[] = "abcde";
    DWORD written = 0;
    EXPECT_EQ(job.plugin->WritePrinter(&job.devobj, first, 10, &written), S_OK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(ReadFile(path_), "0123456789");
    EXPECT_EQ(job.plugin->WritePrinter(&job.devobj, second, 5, &written), S_OK);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(ReadFile(path_), "0123456789abcde");
    EXPECT_TRUE(spooler.writes.empty()) << "the printer sees nothing of the job";
  }
}

TEST_F(JobOutput, OnlyTheObjectsFirstBlockStartsTheFile) {
  job_.devmode.outputOption = OutputOption::File;
  DWORD written = 0;
  EXPECT_EQ(Write("one", &written), S_OK);
  // A later device context of the same plug-in object appends to whatever file the path names.
  DEVOBJ next = job_.devobj;
  // The second device context gets its own pdevOEM, yet the file holds "onetwo" and not "two". The
  // mark that the file was begun therefore belongs to the plug-in object.
  ASSERT_EQ(job_.plugin->EnablePDEV(&next, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, &next.pdevOEM), S_OK);
  char block[] = "two";
  EXPECT_EQ(job_.plugin->WritePrinter(&next, block, 3, &written), S_OK);
  job_.plugin->DisablePDEV(&next);
  EXPECT_EQ(ReadFile(path_), "onetwo");
}

TEST_F(JobOutput, UnusablePathFailsAndLaterBlocksOnlyAppend) {
  job_.devmode.outputOption = OutputOption::File;
  const std::filesystem::path missing = OutputDirectory() / "no such folder" / "job.prn";
  const std::u16string wide = missing.u16string();
  wide.copy(job_.devmode.outputFilePath, wide.size());
  job_.devmode.outputFilePath[wide.size()] = 0;
  DWORD written = 99;
  // A file that cannot be opened sets the count to 0, unlike a call with missing arguments, which
  // leaves it alone.
  EXPECT_EQ(Write("one", &written), S_FALSE);
  EXPECT_EQ(written, 0u);

  // The first attempt counted: a file that appears later is appended to, not truncated.
  std::filesystem::create_directories(missing.parent_path());
  std::ofstream(missing, std::ios::binary) << "kept";
  EXPECT_EQ(Write("two", &written), S_OK);
  EXPECT_EQ(ReadFile(missing), "kepttwo");

  // An empty path is a failure too. The block is not sent to the spooler instead.
  job_.devmode.outputFilePath[0] = 0;
  EXPECT_EQ(Write("three", &written), S_FALSE);
  EXPECT_TRUE(spooler.writes.empty());
}

TEST_F(JobOutput, AFailedWriteLeavesNoPartialFile) {
  job_.devmode.outputOption = OutputOption::File;
  DWORD written = 0;
  ASSERT_EQ(Write("first block ", &written), S_OK);
  // The file system takes no file beyond 20 bytes: the second block is cut short.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error the plug-in can handle.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The first block takes 12 bytes and the second has 22, so only 8 of them fit. Only the soft
  // limit is lowered, which allows it to be raised again afterwards.
  small.rlim_cur = 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const HRESULT second = Write("second block, too long", &written);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(second, S_FALSE);
  // The 12 bytes written successfully go as well: a job cut short leaves no file that could be
  // taken for a complete one.
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(Write("third", &written), S_FALSE) << "nothing is started afresh in the middle of a job";
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(JobOutput, EveryOtherOptionGoesToTheSpoolerUnchanged) {
  // Values 1 and 2 are left out. An unknown value such as 9 goes to the spooler like the rest.
  for (DWORD option : {0u, 3u, 4u, 5u, 6u, 7u, 9u}) {
    spooler = {};
    job_.devmode.outputOption = static_cast<OutputOption>(option);
    DWORD written = 0;
    // The explicit length keeps the zero in the middle. The 14 bytes are 13 characters and the
    // literal's own terminator, so a copy that stopped at a zero would be too short.
    const std::string block("%!PS\0\x1b binary", 14);
    EXPECT_EQ(Write(block, &written), S_OK) << option;
    EXPECT_EQ(written, 14u);
    ASSERT_EQ(spooler.writes.size(), 1u);
    EXPECT_EQ(spooler.writes[0].first, job_.devobj.hPrinter);
    EXPECT_EQ(spooler.writes[0].second, block);
  }
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(JobOutput, FailedSpoolerWriteIsReported) {
  spooler.result = FALSE;
  DWORD written = 0;
  EXPECT_EQ(Write("data", &written), S_FALSE);
}

}  // namespace

// The spooler's WritePrinter as the plug-in sees it in this test program: it records the block.
extern "C" BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // A failed call leaves *pcWritten as it was, so the plug-in has to go by the return value.
  if (!spooler.result) return FALSE;
  spooler.writes.emplace_back(hPrinter, std::string(static_cast<const char*>(pBuf), cbBuf));
  *pcWritten = cbBuf;
  return TRUE;
}
