// The ports: a file is replaced whole, a folder gets one file per job, a socket gets exactly the
// job's bytes, and a port that fails keeps the job, with the reason, for a resend.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "spooler/job_delivery.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

class Ports : public SpoolerTest {};

// A printer on the loopback interface: accepts one connection, reads until the sender shuts its
// side, then closes.
class LoopbackPrinter {
 public:
  explicit LoopbackPrinter(uint16_t port = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackPrinter() {
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }
  void Listen() {
    ASSERT_EQ(::listen(fd_, 1), 0);
    reader_ = std::thread([this] {
      const int connection = ::accept(fd_, nullptr, nullptr);
      if (connection < 0) return;
      char buffer[8192];
      for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) received_.append(buffer, size_t(got));
      ::close(connection);
    });
  }
  // What arrived; waits for the connection to end.
  const std::string& Received() {
    if (reader_.joinable()) reader_.join();
    return received_;
  }
  // Frees the port without listening: connections to it are refused.
  void Close() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread reader_;
  std::string received_;
};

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
