// qvx job and driver, as a user runs them: a job whose port refused it is listed with the reason,
// resending it delivers exactly its bytes, and a driver in use is not removed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <winspool.h>

#include "loopback_printer.h"
#include "qvx_run_support.h"

namespace {

using qvx::test::RunQvx;
using qvx::test::TempDir;

using qvx::test::LoopbackPrinter;

// Spools one job for printer "Office" on `port` below `root`, in a child process, so that this
// process's own state root stays untouched. The job id, or 0.
DWORD SpoolJob(const std::filesystem::path& root, const std::string& port, const std::string& bytes) {
  // The pipe carries the job id back from the child, whose memory the parent cannot see.
  int ids[2];
  if (::pipe(ids) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("QVX_ROOT", root.c_str(), 1);
    ::setenv("QVX_USER", "clerk", 1);
    const std::string files = (root / "files").string();
    std::filesystem::create_directories(files);
    // Each byte of the path is widened to one unit, which is right for ASCII paths. The module
    // x.so is only named, not created.
    std::u16string name = u"Office Driver", module = std::u16string(files.begin(), files.end()) + u"/x.so",
                   printer = u"Office", portText(port.begin(), port.end()), document = u"Letter";
    DRIVER_INFO_3W driver{};
    driver.pName = name.data();
    // The structures hold pointers into the local strings, so those strings must live until the
    // calls below return.
    driver.pDriverPath = driver.pDataFile = driver.pConfigFile = module.data();
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pDriverName = name.data();
    info.pPortName = portText.data();
    DWORD job = 0;
    HANDLE handle = nullptr;
    // The driver has to be registered before the printer that names it. If either call fails, the
    // job id stays 0 and the parent sees that.
    if (AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), 0) &&
        (handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) != nullptr) {
      DOC_INFO_1W doc{document.data(), nullptr, nullptr};
      job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
      // WritePrinter takes a pointer to non-const data, hence the copy.
      std::string copy = bytes;
      DWORD written = 0;
      WritePrinter(handle, copy.data(), DWORD(copy.size()), &written);
      EndDocPrinter(handle);
      ClosePrinter(handle);
    }
    // The id is sent even when it is 0. _exit then ends the child without running the exit
    // handlers and buffer flushes it inherited from the test process.
    const ssize_t put = ::write(ids[1], &job, sizeof job);
    ::_exit(put == sizeof job ? 0 : 1);
  }
  ::close(ids[1]);
  DWORD job = 0;
  // A child that dies before writing closes the pipe, so read returns 0 instead of blocking. That
  // works only because the parent has closed its own write end.
  if (::read(ids[0], &job, sizeof job) != sizeof job) job = 0;
  ::close(ids[0]);
  // Waiting reaps the child. The id alone tells success from failure, so the status is not
  // examined.
  int status = 0;
  ::waitpid(child, &status, 0);
  return job;
}

// The port refuses connections until Listen is called, so spooling fails first and the resend can
// succeed later on the same address.
TEST(JobCommand, AJobTheSocketRefusedIsListedWithTheReasonAndResendDeliversIt) {
  TempDir root;
  LoopbackPrinter printer;
  const uint16_t port = printer.port();
  const std::string uri = "socket://127.0.0.1:" + std::to_string(port);
  const DWORD job = SpoolJob(root.path(), uri, "%!PS\nkept\n");
  ASSERT_NE(job, 0u);

  const qvx::test::RunResult list = RunQvx(root.path(), {"job", "list"});
  ASSERT_EQ(list.status, 0) << list.err;
  // Skips the heading line. Were there no line break, npos + 1 would wrap to 0 and the whole
  // output would be compared.
  const std::string line = list.out.substr(list.out.find('\n') + 1);
  // The 10 is the job's size in bytes: "%!PS" and "kept", each with a line break, make 5 + 5. Only
  // the start is compared, since the system's wording of the reason follows it.
  const std::string expectedStart = std::to_string(job) + "\tOffice\tclerk\terror\t10\tLetter\tprinter\t" + uri + ": ";
  EXPECT_EQ(line.substr(0, expectedStart.size()), expectedStart) << list.out;
  EXPECT_NE(line.find("refused"), std::string::npos) << list.out;

  printer.Listen();
  const qvx::test::RunResult resend = RunQvx(root.path(), {"job", "resend", std::to_string(job)});
  ASSERT_EQ(resend.status, 0) << resend.err;
  EXPECT_EQ(printer.Received(), "%!PS\nkept\n");
  EXPECT_EQ(resend.out, "job " + std::to_string(job) + " sent to printer 'Office': printed\n");

  const qvx::test::RunResult again = RunQvx(root.path(), {"job", "list", "-P", "Office"});
  // The tab directly before the line break means the reason column is empty once the job has
  // printed.
  EXPECT_NE(again.out.find(std::to_string(job) + "\tOffice\tclerk\tprinted\t10\tLetter\tprinter\t\n"), std::string::npos)
      << again.out;
  // After delivery the job stays listed but its bytes are gone, so a second resend has to fail.
  const qvx::test::RunResult twice = RunQvx(root.path(), {"job", "resend", std::to_string(job)});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("no bytes left"), std::string::npos) << twice.err;
}

TEST(JobCommand, ResendingAJobThatFailsAgainSaysWhy) {
  TempDir root;
  // Listen is not called on this printer in the test, so the resend meets the same refusal as the
  // first attempt.
  LoopbackPrinter refusing;
  const std::string uri = "socket://127.0.0.1:" + std::to_string(refusing.port());
  const DWORD job = SpoolJob(root.path(), uri, "bytes");
  ASSERT_NE(job, 0u);
  const qvx::test::RunResult resend = RunQvx(root.path(), {"job", "resend", std::to_string(job)});
  EXPECT_EQ(resend.status, 1);
  EXPECT_NE(resend.err.find("job " + std::to_string(job) + " failed again: " + uri + ": "), std::string::npos)
      << resend.err;
  // An unknown id is a failure with status 1, not a usage error.
  const qvx::test::RunResult missing = RunQvx(root.path(), {"job", "resend", "999"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no job 999"), std::string::npos) << missing.err;
}

// The driver is held by its printer and the printer by its undelivered job, so removal has to go
// from the printer, with --force, to the driver. The id 1 in the messages is that of the first job
// in a fresh state root.
TEST(DriverCommand, ADriverInUseIsNotRemovedAndTheUserLearnsWhy) {
  TempDir root;
  LoopbackPrinter unused;
  ASSERT_NE(SpoolJob(root.path(), "socket://127.0.0.1:" + std::to_string(unused.port()), "x"), 0u);
  const qvx::test::RunResult refused = RunQvx(root.path(), {"driver", "remove", "Office Driver"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "qvx driver: driver 'Office Driver' is used by printer 'Office': remove it first (qvx printer remove NAME)\n");
  // Its job never reached it: the printer stays until the job is dealt with, or --force drops it.
  const qvx::test::RunResult kept = RunQvx(root.path(), {"printer", "remove", "Office"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.err.find("printer 'Office' has 1 job(s) that did not reach it: 1 (Letter)"), std::string::npos)
      << kept.err;
  const qvx::test::RunResult removed = RunQvx(root.path(), {"printer", "remove", "Office", "--force"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "removed printer 'Office'\ndropped 1 job(s) that had not reached it: 1 (Letter)\n");
  const qvx::test::RunResult gone = RunQvx(root.path(), {"driver", "remove", "Office Driver"});
  EXPECT_EQ(gone.status, 0) << gone.err;
}

}  // namespace
