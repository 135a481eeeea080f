// The ports: a file is replaced whole, a folder gets one file per job, a socket gets exactly the
// job's bytes, and a port that fails keeps the job, with the reason, for a resend.
#include "loopback_printer.h"
#include "spooler/job_delivery.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

class Ports : public SpoolerTest {};

using qvx::test::LoopbackPrinter;

std::string JobBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) % 256);
  return bytes;
}

TEST_F(Ports, AFileIsReplacedByEachJobWhole) {
  const std::filesystem::path folder = Folder("out"), out = folder / "job.prn";
  WriteFile(out, std::string(100, 'o'));
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + out.string()));
  BOOL delivered = FALSE;
  Print(printer, "0123456789", u"first", &delivered);
  ASSERT_TRUE(delivered) << GetLastError();
  EXPECT_EQ(ReadFile(out), "0123456789");
  Print(printer, "abc", u"second", &delivered);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(ReadFile(out), "abc");
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  // A job without bytes (its output went to a file of its own, or was suppressed) is done, and
  // leaves the port's file as it was.
  const DWORD empty = Print(printer, "", u"empty", &delivered);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(ReadFile(out), "abc");
  InfoBuffer info;
  ASSERT_NE(JobInfo1(printer, empty, &info), nullptr);
  EXPECT_NE(JobInfo1(printer, empty, &info)->Status & JOB_STATUS_PRINTED, 0u);
}

TEST_F(Ports, AFolderGetsOneSafelyNamedFilePerJob) {
  const std::filesystem::path folder = Folder("out");
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + folder.string()));
  BOOL delivered = FALSE;
  const DWORD first = Print(printer, "one", u"Annual report.pdf", &delivered);
  ASSERT_TRUE(delivered) << GetLastError();
  const DWORD second = Print(printer, "two", u"../../etc/x y\u00e9", &delivered);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(ReadFile(folder / (std::to_string(first) + "-Annual_report.pdf.prn")), "one");
  EXPECT_EQ(ReadFile(folder / (std::to_string(second) + "-.._.._etc_x_y__.prn")), "two");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

TEST_F(Ports, ASocketReceivesExactlyTheJobsBytes) {
  LoopbackPrinter listener;
  listener.Listen();
  HANDLE printer = AddPrinter(InstallDriver(), Wide("socket://127.0.0.1:" + std::to_string(listener.port())));
  const std::string bytes = JobBytes(3 * 1024 * 1024 + 17);
  BOOL delivered = FALSE;
  const DWORD job = Print(printer, bytes, u"big", &delivered);
  EXPECT_TRUE(delivered) << GetLastError();
  EXPECT_EQ(listener.Received() == bytes, true) << listener.Received().size() << " of " << bytes.size();
  // Sent jobs keep their record, not their bytes.
  InfoBuffer buffer;
  EXPECT_NE(JobInfo1(printer, job, &buffer)->Status & JOB_STATUS_PRINTED, 0u);
  EXPECT_FALSE(std::filesystem::exists(qvx::spooler::JobBytesPath(job)));
}

TEST_F(Ports, ARefusedConnectionKeepsTheJobToResend) {
  LoopbackPrinter refusing;
  const uint16_t port = refusing.port();
  refusing.Close();
  const std::string uri = "socket://127.0.0.1:" + std::to_string(port);
  HANDLE printer = AddPrinter(InstallDriver(), Wide(uri));
  BOOL delivered = TRUE;
  const DWORD job = Print(printer, "kept bytes", u"doc", &delivered);
  EXPECT_FALSE(delivered);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  {
    InfoBuffer buffer;
    const JOB_INFO_1W* info = JobInfo1(printer, job, &buffer);
    EXPECT_NE(info->Status & JOB_STATUS_ERROR, 0u);
    const std::string reason = Narrow(WideOrEmpty(info->pStatus));
    EXPECT_EQ(reason.rfind(uri + ": ", 0), 0u) << reason;
    EXPECT_NE(reason.find("refused"), std::string::npos) << reason;
  }
  EXPECT_EQ(ReadFile(qvx::spooler::JobBytesPath(job)), "kept bytes");

  LoopbackPrinter listener(port);
  listener.Listen();
  ASSERT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
  EXPECT_EQ(listener.Received(), "kept bytes");
  InfoBuffer buffer;
  const JOB_INFO_1W* info = JobInfo1(printer, job, &buffer);
  EXPECT_NE(info->Status & JOB_STATUS_PRINTED, 0u);
  EXPECT_EQ(info->pStatus, nullptr);
  // Its bytes went with the successful send: there is nothing left to send again.
  SetLastError(0);
  EXPECT_FALSE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_STATE));
}

TEST_F(Ports, AMissingFolderFailsTheJobWithTheReason) {
  const std::filesystem::path out = Folder("out") / "missing" / "job.prn";
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + out.string()));
  BOOL delivered = TRUE;
  const DWORD job = Print(printer, "bytes", u"doc", &delivered);
  EXPECT_FALSE(delivered);
  InfoBuffer buffer;
  const std::string reason = Narrow(WideOrEmpty(JobInfo1(printer, job, &buffer)->pStatus));
  EXPECT_EQ(reason.rfind("file:" + out.string() + ": ", 0), 0u) << reason;
  EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;

  // Pointing the printer somewhere that works and resending delivers the kept job.
  const std::filesystem::path fixed = Folder("out") / "fixed.prn";
  PRINTER_INFO_2W* info = PrinterInfo2(printer, &buffer);
  std::u16string port = Wide("file:" + fixed.string());
  info->pPortName = port.data();
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0));
  ASSERT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
  EXPECT_EQ(ReadFile(fixed), "bytes");
}

TEST_F(Ports, CupsWithoutAServerFailsCleanlyAndKeepsTheJob) {
  HANDLE printer = AddPrinter(InstallDriver(), u"cups:NoSuchQueue");
  BOOL delivered = TRUE;
  const DWORD job = Print(printer, "raw", u"doc", &delivered);
  EXPECT_FALSE(delivered);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  InfoBuffer buffer;
  const JOB_INFO_1W* info = JobInfo1(printer, job, &buffer);
  EXPECT_NE(info->Status & JOB_STATUS_ERROR, 0u);
  const std::string reason = Narrow(WideOrEmpty(info->pStatus));
  EXPECT_EQ(reason.rfind("cups:NoSuchQueue: ", 0), 0u) << reason;
  EXPECT_EQ(ReadFile(qvx::spooler::JobBytesPath(job)), "raw");
}

}  // namespace
}  // namespace spooler_test
