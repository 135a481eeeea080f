// qvx print as a user runs it against real device files, printers that misbehave on the line, and
// Ctrl+C or a kill in the middle of a job: the job reaches its printer or stays safe, and the user
// is told which.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "loopback_printer.h"
#include "print_watermark_support.h"

namespace {

using qvx::test::LoopbackPrinter;
using qvx::test::RunningQvx;
using qvx::test::RunQvx;

const std::string kLetter = (std::filesystem::path(__FILE__).parent_path() / "../../../samples/letter.ps").string();

// A character device of the test's own (root may make one, and must not touch the machine's), or
// the machine's own, which nobody else can replace.
std::filesystem::path CharacterDevice(const std::filesystem::path& folder, const std::string& name, unsigned minor) {
  const std::filesystem::path node = folder / name;
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return node;
  return "/dev/" + name;
}

bool IsCharacterDevice(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The lines of `qvx job list` after its heading.
std::vector<std::string> JobLines(const std::filesystem::path& root) {
  const qvx::test::RunResult list = RunQvx(root, {"job", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  std::vector<std::string> lines;
  size_t start = list.out.find('\n') + 1;
  for (size_t end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(list.out.substr(start, end - start));
  return lines;
}

TEST(PrintDelivery, OutputIntoDevicesLinksAndMissingFoldersDoesWhatItSays) {
  qvx::test::PrintTest test;
  const std::filesystem::path folder = test / "out";
  std::filesystem::create_directories(folder);
  const std::filesystem::path full = CharacterDevice(folder, "full", 7), null = CharacterDevice(folder, "null", 3);
  qvx::test::WriteFile(folder / "real.prn", "old");
  std::filesystem::create_symlink("real.prn", folder / "link.prn");
  struct Case {
    std::filesystem::path target;
    int status;
    std::string said;  // on stdout when it worked, else on stderr
  } cases[] = {
      {full, 1, "cannot write " + full.string() + ": the disk is full: free some space and try again"},
      {null, 0, " written to " + null.string() + ": 2 pages\n"},
      {folder / "link.prn", 0, " written to " + (folder / "link.prn").string() + ": 2 pages\n"},
      {folder / "missing" / "job.prn", 1, "cannot write " + (folder / "missing" / "job.prn").string() + ": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    const qvx::test::RunResult run = RunQvx(test.root(), {"print", "-P", "Demo", "-o", c.target.string(), kLetter});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
  EXPECT_TRUE(IsCharacterDevice(full));
  EXPECT_TRUE(IsCharacterDevice(null));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.prn"));
  EXPECT_EQ(qvx::test::ReadFile(folder / "real.prn").rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
  // Nothing beside the targets: no half-written or hidden files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            2 + (full.parent_path() == folder ? 2 : 0));
}

TEST(PrintDelivery, AJobWrittenToAFileNeverPassesThroughTheSpool) {
  qvx::test::PrintTest test;
  // The spool cannot hold a byte: a job written to a file does not need it.
  std::filesystem::remove_all(test.root() / "spool");
  qvx::test::WriteFile(test.root() / "spool", "not a folder");
  const std::filesystem::path out = test / "job.prn";
  const qvx::test::RunResult run = RunQvx(test.root(), {"print", "-P", "Demo", "-o", out.string(), kLetter});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(qvx::test::ReadFile(out).rfind("\x1b%-12345X@PJL", 0), 0u);
  const std::vector<std::string> jobs = JobLines(test.root());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].find("\tprinted\t"), std::string::npos) << jobs[0];
  EXPECT_NE(jobs[0].find("\tfile " + out.string() + "\t"), std::string::npos) << jobs[0];
}

TEST(PrintDelivery, APrinterThatHangsUpKeepsTheJobAndOneThatKeepsTheLineOpenGetsItOnce) {
  qvx::test::PrintTest test;
  LoopbackPrinter hangsUp(0, LoopbackPrinter::Behaviour::HangUpEarly, 4096);
  hangsUp.Listen();
  const auto setPort = [&](uint16_t port) {
    const qvx::test::RunResult set =
        RunQvx(test.root(), {"printer", "set", "Demo", "--port", "socket://127.0.0.1:" + std::to_string(port)});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "printer 'Demo' now uses port socket://127.0.0.1:" + std::to_string(port) + "\n");
  };
  setPort(hangsUp.port());
  // A job of well over 4 KB: the letter's text several times over.
  const std::string document = test.TextDocument("long.txt", std::vector<std::string>(12, std::string(3000, 'x')));
  const qvx::test::RunResult failed = RunQvx(test.root(), {"print", "-P", "Demo", document});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("was not delivered: socket://127.0.0.1:" + std::to_string(hangsUp.port()) +
                            ": the printer closed the connection before it took the whole job"),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("its bytes are kept; 'qvx job resend 1'"), std::string::npos) << failed.err;
  EXPECT_EQ(hangsUp.Received().size(), 4096u);

  // The remove that would drop it is refused.
  EXPECT_EQ(RunQvx(test.root(), {"printer", "remove", "Demo"}).status, 1);

  LoopbackPrinter keepsOpen(0, LoopbackPrinter::Behaviour::KeepOpen);
  keepsOpen.Listen();
  setPort(keepsOpen.port());
  const qvx::test::RunResult resent = RunQvx(test.root(), {"job", "resend", "1"});
  ASSERT_EQ(resent.status, 0) << resent.err;
  EXPECT_EQ(resent.out, "job 1 sent to printer 'Demo': printed\n");
  const std::string& received = keepsOpen.Received();
  EXPECT_EQ(received.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(received.find("\x1b%-12345X@PJL JOB", 1), std::string::npos) << "the job arrived more than once";
  const std::vector<std::string> jobs = JobLines(test.root());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].find("\tprinted\t" + std::to_string(received.size()) + "\t"), std::string::npos) << jobs[0];
}

// A FIFO whose reader takes the first bytes of the job and goes, as a program that reads a
// printer's FIFO and fails: the write answers "broken pipe" (the signal that comes with it must not
// end qvx print), and the job is kept for qvx job resend, on a port as with -o.
TEST(PrintDelivery, AFifoWhoseReaderGoesMidwayKeepsTheJobAndSaysWhy) {
  qvx::test::PrintTest test;
  const std::string document = test.TextDocument("long.txt", std::vector<std::string>(100, std::string(3000, 'x')));
  const std::filesystem::path fifo = test / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const qvx::test::RunResult set = RunQvx(test.root(), {"printer", "set", "Demo", "--port", "file:" + fifo.string()});
  ASSERT_EQ(set.status, 0) << set.err;
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"print", "-P", "Demo", document}, "job 1 was not delivered: file:" + fifo.string() + ": cannot write "},
      {{"print", "-P", "Demo", "-o", fifo.string(), document}, "job 2 was not delivered: cannot write "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::thread reader([&] {
      const int fd = ::open(fifo.c_str(), O_RDONLY);
      char buffer[4096];
      for (size_t taken = 0; taken < 8 * sizeof buffer;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        taken += size_t(got);
      }
      ::close(fd);
    });
    const qvx::test::RunResult run = RunQvx(test.root(), c.args);
    reader.join();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.said + fifo.string() + ": its reader stopped reading before it had the whole job"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("its bytes are kept"), std::string::npos) << run.err;
  }
  const std::vector<std::string> jobs = JobLines(test.root());
  ASSERT_EQ(jobs.size(), 2u);
  for (const std::string& job : jobs) EXPECT_NE(job.find("\terror\t"), std::string::npos) << job;
}

// A small disk of the test's own (a tmpfs, which root may mount), unmounted when it goes.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
      failure_ = std::string("cannot mount a small disk: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (!failure_.empty()) return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
    ::umount(folder_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path folder_;
  std::string failure_;
};

// A job written into a file on a disk that fills up in the middle of it: the file is left as it
// was, and the reason stands on a line of its own, not glued to the page count.
TEST(PrintDelivery, ADiskThatFillsUpMidJobKeepsTheOldFileAndSaysSoOnItsOwnLine) {
  qvx::test::PrintTest test;
  const std::filesystem::path disk = test / "small";
  const SmallDisk mounted(disk, "256k");
  if (!mounted.failure().empty()) GTEST_SKIP() << mounted.failure();
  qvx::test::WriteFile(disk / "job.prn", "old");
  // 100 pages of about 4 KB each, more than the disk holds.
  std::string document = "%!PS-Adobe-3.0\n%%Pages: 100\n%%EndComments\n";
  for (int page = 1; page <= 100; ++page) {
    document += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    for (int line = 0; line < 50; ++line) document += "%" + std::string(79, 'x') + "\n";
    document += "/Helvetica findfont 12 scalefont setfont 72 72 moveto (page) show showpage\n";
  }
  document += "%%EOF\n";
  qvx::test::WriteFile(test / "long.ps", document);
  const qvx::test::RunResult run =
      RunQvx(test.root(), {"print", "-P", "Demo", "-o", (disk / "job.prn").string(), (test / "long.ps").string()});
  EXPECT_EQ(run.status, 1) << run.err;
  const size_t said = run.err.find("qvx print: cannot write " + (disk / "job.prn").string() + ": the disk is full");
  ASSERT_NE(said, std::string::npos) << run.err;
  EXPECT_TRUE(said == 0 || run.err[said - 1] == '\n') << run.err;
  EXPECT_NE(run.err.find("page 1 of 100"), std::string::npos) << "the job failed before its pages: " << run.err;
  EXPECT_EQ(qvx::test::ReadFile(disk / "job.prn"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), std::filesystem::directory_iterator()), 1)
      << "a half-written file is left on the disk";
}

// The state root on a disk with no room left: the person is told the disk is full, not that the
// spool database cannot be used.
TEST(PrintDelivery, AFullDiskUnderTheStateRootIsNamedAsSuch) {
  qvx::test::TempDir temp;
  const std::filesystem::path disk = temp / "small";
  const SmallDisk mounted(disk, "8m");
  if (!mounted.failure().empty()) GTEST_SKIP() << mounted.failure();
  const std::filesystem::path root = disk / "root";
  const std::string ppd = (std::filesystem::path(__FILE__).parent_path() / "../../../printers/quorvex-demo.ppd").string();
  const qvx::test::RunResult added =
      RunQvx(root, {"printer", "add", "Demo", "--ppd", ppd, "--port", "file:" + (temp / "port.prn").string()});
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(65536, 'x');
    while (filler.write(block.data(), std::streamsize(block.size()))) {
    }
  }
  const qvx::test::RunResult printed = RunQvx(root, {"print", "-P", "Demo", kLetter});
  const qvx::test::RunResult other =
      RunQvx(root, {"printer", "add", "Other", "--ppd", ppd, "--port", "file:" + (temp / "port.prn").string()});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(printed.status, 1);
  EXPECT_NE(printed.err.find("the disk is full"), std::string::npos) << printed.err;
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("the disk is full"), std::string::npos) << other.err;
}

// A printer that takes the first bytes and then nothing: qvx print waits in the middle of
// delivering, the moment to stop it.
class StalledFifo {
 public:
  explicit StalledFifo(const std::filesystem::path& path) : path_(path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~StalledFifo() { ::close(reader_); }
  // Everything a writer sent, once it is gone; with `awaitWriter`, a writer that comes later.
  std::string Drain(bool awaitWriter = false) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader_, buffer, sizeof buffer)) != 0 || (awaitWriter && bytes.empty());) {
      if (got > 0) bytes.append(buffer, size_t(got));
      else if (got < 0 && errno != EAGAIN) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return bytes;
  }

 private:
  std::filesystem::path path_;
  int reader_;
};

// Waits until the job list shows a job "printing".
bool WaitUntilPrinting(const std::filesystem::path& root) {
  for (int i = 0; i < 400; ++i) {
    for (const std::string& line : JobLines(root))
      if (line.find("\tprinting\t") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(PrintDelivery, CtrlCOrSigtermEndsTheJobCleanlyAndAKilledJobIsInterruptedNotStuck) {
  qvx::test::PrintTest test;
  const std::filesystem::path scratch = test / "tmp";
  std::filesystem::create_directories(scratch);
  // More than a FIFO holds, so that the delivery waits for a reader that does not read.
  const std::string document = test.TextDocument("long.txt", std::vector<std::string>(60, std::string(3000, 'x')));
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::filesystem::path fifo = test / ("fifo" + std::to_string(signal));
    StalledFifo printer(fifo);
    RunningQvx print(test.root(), {"print", "-P", "Demo", "-o", fifo.string(), document}, {{"TMPDIR", scratch.string()}});
    ASSERT_TRUE(WaitUntilPrinting(test.root()));
    ::kill(print.pid(), signal);
    const qvx::test::RunResult run = print.Wait();
    EXPECT_EQ(run.status, 128 + signal) << run.err;
    // The FIFO holds the first bytes of the job: whoever reads it later gets them.
    EXPECT_NE(run.err.find("cancelled while the printer took the job: it may print the part it took"), std::string::npos) << run.err;
    EXPECT_TRUE(JobLines(test.root()).empty());
    EXPECT_TRUE(std::filesystem::is_empty(test.root() / "spool"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
  }

  // SIGKILL leaves no chance to clean up: the job shows as interrupted, with its whole bytes.
  const std::filesystem::path fifo = test / "fifo-kill";
  StalledFifo printer(fifo);
  {
    RunningQvx print(test.root(), {"print", "-P", "Demo", "-o", fifo.string(), document}, {{"TMPDIR", scratch.string()}});
    ASSERT_TRUE(WaitUntilPrinting(test.root()));
    ::kill(print.pid(), SIGKILL);
    EXPECT_EQ(print.Wait().status, -1);
  }
  std::vector<std::string> jobs = JobLines(test.root());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].find("\tinterrupted\t"), std::string::npos) << jobs[0];
  const std::string id = jobs[0].substr(0, jobs[0].find('\t'));
  printer.Drain();  // what the killed print had sent
  std::string resent;
  std::thread reader([&] { resent = printer.Drain(true); });
  const qvx::test::RunResult resend = RunQvx(test.root(), {"job", "resend", id});
  reader.join();
  EXPECT_EQ(resend.status, 0) << resend.err;
  EXPECT_EQ(resent.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(resent.substr(resent.size() - 9), "\x1b%-12345X");
  EXPECT_EQ(RunQvx(test.root(), {"job", "remove", id}).status, 0);
  // The scratch folder the killed print left goes with a later print.
  ASSERT_FALSE(std::filesystem::is_empty(scratch));
  std::filesystem::last_write_time(*std::filesystem::directory_iterator(scratch),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  RunningQvx later(test.root(), {"print", "-P", "Demo", "-o", (test / "after.prn").string(), kLetter},
                   {{"TMPDIR", scratch.string()}});
  EXPECT_EQ(later.Wait().status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

}  // namespace
