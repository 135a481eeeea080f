// Spooling a document: the order of the calls, what GetJobW and EnumJobsW report, aborting, and
// redirecting a job to a file of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "spooler/job_delivery.h"
#include "spooler/spool_records.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

// The tests drive the winspool calls on printers they set up themselves and compare what the API
// reports with the spooler's own records and the files on disk. Print runs a whole document and
// hands back its job id and whether the port took it; tests that stop midway, redirect the output
// or spool from a child process make the calls themselves. The port decides the outcome: a path in
// an existing folder delivers, while one below the never created "missing" folder fails and leaves
// the job kept.
class Jobs : public SpoolerTest {};

TEST_F(Jobs, CallsOutOfOrderAreRefused) {
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + (Folder("out") / "job.prn").string()));
  char byte = 'x';
  DWORD written = 7;
  // Clearing the last error first shows that the code read below was set by the refused
  // WritePrinter and not left over from the setup.
  SetLastError(0);
  EXPECT_FALSE(WritePrinter(printer, &byte, 1, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(StartPagePrinter(printer));
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));

  std::u16string document = u"doc";
  // The structure takes non-const pointers, so the name lives in a local string that outlasts the
  // calls; the null second member means no output file of the job's own.
  DOC_INFO_1W info{document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  SetLastError(0);
  // A handle holds one open document at a time: the second start returns job id 0 and leaves the
  // first document open, which is why AbortPrinter still succeeds.
  EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_STATE));
  EXPECT_TRUE(AbortPrinter(printer));
}

TEST_F(Jobs, GetJobReportsTheFinishedJob) {
  setenv("QVX_USER", "jobowner", 1);
  const std::filesystem::path out = Folder("out") / "job.prn";
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + out.string()));
  BOOL delivered = FALSE;
  const DWORD job = Print(printer, "%!PS\nshowpage\n", u"Report \u00e9t\u00e9", &delivered);
  ASSERT_TRUE(delivered) << GetLastError();
  InfoBuffer buffer;
  const JOB_INFO_1W* info = JobInfo1(printer, job, &buffer);
  EXPECT_EQ(info->JobId, job);
  EXPECT_EQ(WideOrEmpty(info->pDocument), u"Report \u00e9t\u00e9");
  EXPECT_EQ(WideOrEmpty(info->pUserName), u"jobowner");
  EXPECT_EQ(WideOrEmpty(info->pPrinterName), Name("Printer"));
  EXPECT_EQ(info->TotalPages, 1u);
  EXPECT_NE(info->Status & JOB_STATUS_PRINTED, 0u);
  EXPECT_EQ(info->pStatus, nullptr);
  EXPECT_GE(info->Submitted.wYear, 2024);
  unsetenv("QVX_USER");

  DWORD needed = 0;
  SetLastError(0);
  // The null buffer is too small for any job, so the invalid parameter error also shows that the
  // id is checked before the size.
  EXPECT_FALSE(GetJobW(printer, job + 1000, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A job belongs to its printer: another printer's handle does not reach it.
  HANDLE other = AddPrinter(InstallDriver("Other"), u"file:/tmp/x.prn", "Other");
  EXPECT_FALSE(GetJobW(other, job, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Jobs, EnumJobsListsThePrintersJobsWithTheirSizes) {
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + (Folder("out") / "job.prn").string()));
  BOOL delivered = FALSE;
  const DWORD first = Print(printer, "12345", u"one", &delivered);
  const DWORD second = Print(printer, "1234567890", u"two", &delivered);
  DWORD returned = 0;
  InfoBuffer buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
    return EnumJobsW(printer, 0, 100, 2, data, size, needed, &returned);
  });
  ASSERT_EQ(returned, 2u);
  const auto* jobs = buffer.as<JOB_INFO_2W>();
  EXPECT_EQ(jobs[0].JobId, first);
  EXPECT_EQ(jobs[0].Size, 5u);
  EXPECT_EQ(WideOrEmpty(jobs[0].pDocument), u"one");
  EXPECT_EQ(jobs[1].JobId, second);
  EXPECT_EQ(jobs[1].Size, 10u);
  EXPECT_EQ(WideOrEmpty(jobs[1].pDriverName), Name("Driver"));

  InfoBuffer rest = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
    // The second argument is a zero-based start index, so 1 skips the first job and one record
    // comes back although up to 100 were asked for.
    return EnumJobsW(printer, 1, 100, 1, data, size, needed, &returned);
  });
  ASSERT_EQ(returned, 1u);
  EXPECT_EQ(rest.as<JOB_INFO_1W>()->JobId, second);

  // A job's position is its place among its own printer's jobs, whatever other printers hold.
  HANDLE other = AddPrinter(InstallDriver("Other"), Wide("file:" + (Folder("out") / "other.prn").string()), "Other");
  const DWORD others = Print(other, "x", u"other", &delivered);
  const DWORD third = Print(printer, "x", u"three", &delivered);
  InfoBuffer info;
  EXPECT_EQ(JobInfo1(printer, first, &info)->Position, 1u);
  EXPECT_EQ(JobInfo1(printer, second, &info)->Position, 2u);
  // The other printer's job was spooled before this one, so counting across printers would give at
  // least 4.
  EXPECT_EQ(JobInfo1(printer, third, &info)->Position, 3u);
  EXPECT_EQ(JobInfo1(other, others, &info)->Position, 1u);
}

// The history is bounded: the newest printed jobs stay, older ones go, and a job the port has not
// taken stays whatever its age, with its bytes; the printer counts only the jobs not printed.
TEST_F(Jobs, TheHistoryKeepsTheNewestPrintedJobsAndEveryUnfinishedOne) {
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + (Folder("out") / "job.prn").string()));
  HANDLE broken = AddPrinter(InstallDriver("Other"), Wide("file:" + (Folder("out") / "missing" / "job.prn").string()), "Other");
  BOOL delivered = TRUE;
  const DWORD failed = Print(broken, "kept", u"failed", &delivered);
  ASSERT_FALSE(delivered);
  std::vector<DWORD> printed;
  // Two jobs beyond the limit push out exactly printed[0] and printed[1].
  for (DWORD i = 0; i < qvx::spooler::kKeptPrintedJobs + 2; ++i) {
    printed.push_back(Print(printer, "x", u"job", &delivered));
    ASSERT_TRUE(delivered) << GetLastError();
  }
  std::vector<qvx::spooler::JobRecord> kept;
  // An empty printer name lists the jobs of both printers, oldest first: the failed job at index
  // 0, then printed[2] up to the last.
  ASSERT_EQ(qvx::spooler::ListJobs(u"", &kept), DWORD(ERROR_SUCCESS));
  ASSERT_EQ(kept.size(), size_t(qvx::spooler::kKeptPrintedJobs) + 1);
  EXPECT_EQ(kept.front().id, failed);
  EXPECT_EQ(kept[1].id, printed[2]);
  EXPECT_EQ(kept.back().id, printed.back());
  EXPECT_TRUE(std::filesystem::exists(qvx::spooler::JobBytesPath(failed)));

  InfoBuffer buffer;
  EXPECT_EQ(PrinterInfo2(printer, &buffer)->cJobs, 0u);
  EXPECT_EQ(PrinterInfo2(broken, &buffer)->cJobs, 1u);
}

// A spooling process killed at any moment loses none of the jobs it had finished spooling: each
// is still there with its bytes (its port fails, so the spooler keeps them).
TEST_F(Jobs, AKilledWriterLosesNoJobItFinished) {
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + (Folder("out") / "missing" / "job.prn").string()));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeEnds[0]);
    // The loop has no end of its own; the child leaves it through SIGKILL or, when a step fails,
    // through _exit, which skips the destructors and exit handlers it inherited from the test
    // program.
    for (unsigned i = 0;; ++i) {
      std::u16string document = u"job";
      DOC_INFO_1W info{document.data(), nullptr, nullptr};
      const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
      std::string bytes = "job " + std::to_string(i);
      DWORD written = 0;
      if (job == 0 || !WritePrinter(printer, bytes.data(), DWORD(bytes.size()), &written)) _exit(1);
      EndDocPrinter(printer);  // fails at the port; the job is kept
      // The id is sent only after EndDocPrinter has returned, so an id in the pipe stands for a
      // finished job; a write this small reaches the pipe whole or not at all.
      if (write(pipeEnds[1], &job, sizeof job) != ssize_t(sizeof job)) _exit(1);
    }
  }
  // If the parent held on to its own copy of the write end, the last read loop would never see end
  // of file.
  close(pipeEnds[1]);
  std::vector<DWORD> finished;
  // Waiting for 30 ids lets the kill land amid steady work; if the child gives up early, the read
  // returns 0 and the assertion fails instead of hanging.
  while (finished.size() < 30) {
    DWORD job = 0;
    ASSERT_EQ(read(pipeEnds[0], &job, sizeof job), ssize_t(sizeof job));
    finished.push_back(job);
  }
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Ids sent between the 30th read and the kill are still in the pipe and count as finished too.
  for (DWORD job; read(pipeEnds[0], &job, sizeof job) == ssize_t(sizeof job);) finished.push_back(job);
  close(pipeEnds[0]);

  for (size_t i = 0; i < finished.size(); ++i) {
    qvx::spooler::JobRecord job;
    // Ids arrive in spooling order, so finished[i] must hold the text "job i", for example "job 4"
    // for the fifth id.
    ASSERT_EQ(qvx::spooler::FindJob(finished[i], &job), DWORD(ERROR_SUCCESS)) << finished[i];
    EXPECT_EQ(job.state, qvx::spooler::JobState::Error);
    EXPECT_EQ(ReadFile(qvx::spooler::JobBytesPath(finished[i])), "job " + std::to_string(i));
  }
}

TEST_F(Jobs, AnAbortedJobLeavesNothingBehind) {
  const std::filesystem::path out = Folder("out") / "job.prn";
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + out.string()));
  std::u16string document = u"doc";
  DOC_INFO_1W info{document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  char bytes[] = "partial";
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, bytes, 7, &written));
  ASSERT_TRUE(AbortPrinter(printer));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer, job, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(qvx::spooler::JobBytesPath(job)));
}

TEST_F(Jobs, AnOutputFileTakesTheJobInsteadOfThePort) {
  const std::filesystem::path port = Folder("out") / "port.prn", own = Folder("out") / "own.prn";
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + port.string()));
  std::u16string document = u"doc", file = Wide(own.string());
  // The second member, null in the tests above, now names the output file; both strings must
  // outlive the calls that use them.
  DOC_INFO_1W info{document.data(), file.data(), nullptr};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  char bytes[] = "to file";
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, bytes, 7, &written));
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  EXPECT_EQ(ReadFile(own), "to file");
  EXPECT_FALSE(std::filesystem::exists(port));
}

}  // namespace
}  // namespace spooler_test
