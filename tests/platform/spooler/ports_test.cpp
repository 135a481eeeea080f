// The ports: a file is replaced whole, a folder gets one file per job, a socket gets exactly the
// job's bytes, and a port that fails keeps the job, with the reason, for a resend.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "loopback_printer.h"
#include "private_cups.h"
#include "spooler/job_delivery.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

// Jobs are sent to real targets: files and folders, device nodes, a FIFO, loopback listeners and a
// private cupsd. Print returns once the port has been tried, so a target has to be ready
// beforehand, and the tests then look at the job's status, its reason text and whether its bytes
// file is still there. A delivered job keeps its record and loses its bytes; a failed one keeps
// both, so that SetJobW with JOB_CONTROL_RESTART can send it again once the target works.
class Ports : public SpoolerTest {};

using qvx::test::LoopbackPrinter;

// Builds a repeatable binary pattern that starts 7, 138, 13, 144. Because 131 is odd, each run of
// 256 bytes holds every byte value once, zero and line ends included, so a port that treated the
// data as text would be caught.
std::string JobBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) % 256);
  return bytes;
}

TEST_F(Ports, AFileIsReplacedByEachJobWhole) {
  const std::filesystem::path folder = Folder("out"), out = folder / "job.prn";
  // The old file is longer than either job, as the first job is longer than the second, so writing
  // over the start without truncating would leave a visible tail.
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
  // Each slash and the space become an underscore, and the accented letter becomes two, one for
  // each of its UTF-8 bytes. The dots stay, but without slashes they cannot lead out of the
  // folder.
  EXPECT_EQ(ReadFile(folder / (std::to_string(second) + "-.._.._etc_x_y__.prn")), "two");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

TEST_F(Ports, ASocketReceivesExactlyTheJobsBytes) {
  LoopbackPrinter listener;
  listener.Listen();
  HANDLE printer = AddPrinter(InstallDriver(), Wide("socket://127.0.0.1:" + std::to_string(listener.port())));
  // This is 3145745 bytes, an odd size, so the sender has to handle a short last block as well as
  // many full ones.
  const std::string bytes = JobBytes(3 * 1024 * 1024 + 17);
  BOOL delivered = FALSE;
  const DWORD job = Print(printer, bytes, u"big", &delivered);
  EXPECT_TRUE(delivered) << GetLastError();
  // Comparing to a bool first keeps a failure from printing megabytes of binary; the two sizes are
  // shown instead.
  EXPECT_EQ(listener.Received() == bytes, true) << listener.Received().size() << " of " << bytes.size();
  // Sent jobs keep their record, not their bytes.
  InfoBuffer buffer;
  EXPECT_NE(JobInfo1(printer, job, &buffer)->Status & JOB_STATUS_PRINTED, 0u);
  EXPECT_FALSE(std::filesystem::exists(qvx::spooler::JobBytesPath(job)));
}

TEST_F(Ports, ARefusedConnectionKeepsTheJobToResend) {
  LoopbackPrinter refusing;
  const uint16_t port = refusing.port();
  // The first listener only supplies a port number; once it is closed nothing listens there and a
  // connection is refused.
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
    // Calling rfind with position 0 tests for a prefix: the reason has to begin with the port's
    // URI.
    EXPECT_EQ(reason.rfind(uri + ": ", 0), 0u) << reason;
    EXPECT_NE(reason.find("refused"), std::string::npos) << reason;
  }
  EXPECT_EQ(ReadFile(qvx::spooler::JobBytesPath(job)), "kept bytes");

  LoopbackPrinter listener(port);
  // The new listener takes the same port number, so the printer needs no change, and it must be up
  // before the restart, which sends the job within the call.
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
  // The whole level 2 record is read, one pointer is changed and the record is written back, so
  // the other settings go back as they were read. The buffer and the port string must live until
  // SetPrinterW returns.
  PRINTER_INFO_2W* info = PrinterInfo2(printer, &buffer);
  std::u16string port = Wide("file:" + fixed.string());
  info->pPortName = port.data();
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0));
  // The resend uses the printer's port as it is now, not the one in force when the job was
  // spooled.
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
  EXPECT_EQ(reason.rfind("cups:NoSuchQueue: the CUPS server (127.0.0.1:9) is not running or cannot be reached", 0), 0u)
      << reason;
  EXPECT_EQ(ReadFile(qvx::spooler::JobBytesPath(job)), "raw");
}

// The job's state, its reason and whether its bytes are still kept.
struct Outcome {
  bool printed;
  std::string reason;
  bool kept;
};

// The reason is copied into a string because the job record lives in a local buffer that is gone
// on return.
Outcome OutcomeOf(HANDLE printer, DWORD job) {
  InfoBuffer buffer;
  const JOB_INFO_1W* info = JobInfo1(printer, job, &buffer);
  return {(info->Status & JOB_STATUS_PRINTED) != 0, Narrow(WideOrEmpty(info->pStatus)),
          std::filesystem::exists(qvx::spooler::JobBytesPath(job))};
}

TEST_F(Ports, ASocketThatHangsUpMidJobKeepsTheJobForResend) {
  LoopbackPrinter listener(0, LoopbackPrinter::Behaviour::HangUpEarly, 4096);
  listener.Listen();
  HANDLE printer = AddPrinter(InstallDriver(), Wide("socket://127.0.0.1:" + std::to_string(listener.port())));
  BOOL delivered = TRUE;
  // The job is 163840 bytes, 40 times what the listener takes before it hangs up. A socket write
  // succeeds once the kernel has buffered the data, so successful writes alone do not show that
  // the printer got everything.
  const DWORD job = Print(printer, JobBytes(160 * 1024), u"confidential", &delivered);
  EXPECT_FALSE(delivered);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
  EXPECT_EQ(listener.Received().size(), 4096u);
  const Outcome outcome = OutcomeOf(printer, job);
  EXPECT_FALSE(outcome.printed);
  EXPECT_NE(outcome.reason.find("closed the connection before it took the whole job"), std::string::npos)
      << outcome.reason;
  EXPECT_TRUE(outcome.kept);
}

TEST_F(Ports, ASocketThatTakesEverythingAndKeepsTheLineOpenHasItsJobDelivered) {
  LoopbackPrinter listener(0, LoopbackPrinter::Behaviour::KeepOpen);
  listener.Listen();
  HANDLE printer = AddPrinter(InstallDriver(), Wide("socket://127.0.0.1:" + std::to_string(listener.port())));
  const std::string bytes = JobBytes(160 * 1024);
  BOOL delivered = FALSE;
  const auto start = std::chrono::steady_clock::now();
  const DWORD job = Print(printer, bytes, u"once", &delivered);
  EXPECT_TRUE(delivered) << GetLastError();
  // Not after a wait for the printer to close: it never does.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(listener.Received() == bytes) << listener.Received().size();
  const Outcome outcome = OutcomeOf(printer, job);
  EXPECT_TRUE(outcome.printed) << outcome.reason;
  EXPECT_FALSE(outcome.kept);
}

// A character device of the test's own (root may make one, and must not touch the machine's), or
// the machine's own, which nobody else can replace.
std::filesystem::path CharacterDevice(const std::filesystem::path& folder, const std::string& name, unsigned minor) {
  const std::filesystem::path node = folder / name;
  // On Linux, major number 1 holds the memory devices, where minor 3 is null and 7 is full. When
  // mknod fails, as it does for a user without the right to make devices, the system's own node is
  // used.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return node;
  return "/dev/" + name;
}

bool IsCharacterDevice(const std::filesystem::path& path) {
  struct stat info {};
  // Using lstat means a symbolic link put in the device's place would not pass for the device.
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

TEST_F(Ports, DevicesAreWrittenIntoAndAFullOneKeepsTheJob) {
  const std::filesystem::path folder = Folder("devices");
  // The null device accepts whatever is written, while the full device fails each write with "no
  // space left", which gives a disk-full error without filling a disk.
  struct Case {
    std::filesystem::path device;
    bool delivers;
    const char* reason;
  } cases[] = {{CharacterDevice(folder, "null", 3), true, ""},
               {CharacterDevice(folder, "full", 7), false, "the disk is full"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device.string());
    HANDLE printer = AddPrinter(InstallDriver(c.device.filename().string()), Wide("file:" + c.device.string()),
                                c.device.filename().string());
    // Starting from the opposite of the expected result makes the check fail if Print leaves the
    // variable untouched.
    BOOL delivered = !c.delivers;
    const DWORD job = Print(printer, "%!PS\nbytes\n", u"doc", &delivered);
    EXPECT_EQ(delivered, c.delivers ? TRUE : FALSE);
    const Outcome outcome = OutcomeOf(printer, job);
    EXPECT_EQ(outcome.printed, c.delivers);
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
    EXPECT_EQ(outcome.kept, !c.delivers);
    // Renaming a finished temporary file over the path, which suits an ordinary file, would have
    // replaced the device node with a regular file.
    EXPECT_TRUE(IsCharacterDevice(c.device));
  }
}

TEST_F(Ports, AFifoGetsTheJobWhenReadAndFailsCleanlyWhenNot) {
  const std::filesystem::path fifo = Folder("fifo") / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + fifo.string()));
  BOOL delivered = TRUE;
  // A plain open of a FIFO for writing blocks until a reader comes, so this call returning at all
  // is part of the test.
  const DWORD unread = Print(printer, "nobody reads", u"doc", &delivered);
  EXPECT_FALSE(delivered);
  const Outcome outcome = OutcomeOf(printer, unread);
  EXPECT_NE(outcome.reason.find("nothing is reading from it"), std::string::npos) << outcome.reason;
  EXPECT_TRUE(outcome.kept);

  // A reader now; the job fits the FIFO's buffer, so it is read after the send.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(SetJobW(printer, unread, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
  std::string received(64, '\0');
  // A failed read returns -1; raising it to 0 gives an empty string and a failed comparison
  // instead of a huge resize.
  received.resize(size_t(std::max<ssize_t>(0, ::read(reader, received.data(), received.size()))));
  ::close(reader);
  EXPECT_EQ(received, "nobody reads");
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(Ports, ASymbolicLinkIsFollowedAndItsTargetReplaced) {
  const std::filesystem::path folder = Folder("links"), target = folder / "real.prn", link = folder / "port.prn";
  WriteFile(target, "old");
  // The link's target is relative and resolves against the link's own folder, not the working
  // directory.
  std::filesystem::create_symlink("real.prn", link);
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + link.string()));
  BOOL delivered = FALSE;
  Print(printer, "new job", u"doc", &delivered);
  ASSERT_TRUE(delivered) << GetLastError();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "new job");
  // The link and its target are the only entries, so no temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

TEST_F(Ports, AWritableFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const std::filesystem::path folder = Folder("locked"), out = folder / "job.prn";
  WriteFile(out, "old contents");
  // Without write permission on the folder no file can be created or renamed in it, while the
  // existing file can still be opened for writing.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  HANDLE printer = AddPrinter(InstallDriver(), Wide("file:" + out.string()));
  BOOL delivered = FALSE;
  Print(printer, "job", u"doc", &delivered);
  // The permissions come back before the checks, so that the folder can be cleaned up whatever
  // they find.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_TRUE(delivered) << GetLastError();
  // The job has 3 bytes and the old text 12, so writing in place must also cut the file short.
  EXPECT_EQ(ReadFile(out), "job");
}

TEST_F(Ports, ACupsQueueThatDoesNotExistIsNamedAsSuch) {
  if (!qvx::test::PrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
  qvx::test::PrivateCups cups;
  ASSERT_TRUE(cups.Answers());
  // The value is copied because setenv may invalidate the pointer getenv returned; CUPS_SERVER
  // must already be set when this runs.
  const std::string before = std::getenv("CUPS_SERVER");
  ::setenv("CUPS_SERVER", cups.server().c_str(), 1);
  HANDLE printer = AddPrinter(InstallDriver(), u"cups:NoSuchQueue");
  BOOL delivered = TRUE;
  DWORD job = 0;
  // libcups reads CUPS_SERVER once per thread: a thread of its own sees this server.
  std::thread([&] { job = Print(printer, "raw", u"doc", &delivered); }).join();
  ::setenv("CUPS_SERVER", before.c_str(), 1);
  // The join above has finished the thread, so delivered and job can be read here without a lock.
  EXPECT_FALSE(delivered);
  const Outcome outcome = OutcomeOf(printer, job);
  // The server answers this time, so the reason must blame the missing queue and not an
  // unreachable server.
  EXPECT_EQ(outcome.reason, "cups:NoSuchQueue: the CUPS server has no queue named 'NoSuchQueue' (lpstat -p lists its queues)");
  EXPECT_TRUE(outcome.kept);
}

}  // namespace
}  // namespace spooler_test
