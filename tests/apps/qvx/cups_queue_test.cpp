// A CUPS queue of the Demo printer on a CUPS server of the test's own: jobs sent with lp run
// through the queue's filter and the driver and reach the queue's file: device as the printer's
// job stream, the same as qvx print's; a second server shares the queue over IPP; bad options fail
// the job with the reason.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "ghostscript.h"
#include "print_watermark_support.h"
#include "private_cups_support.h"
#include "qvx_run_support.h"

namespace {

using qvx::test::kDraftGrey;
using qvx::test::PrivateCups;
using qvx::test::ReadFile;
using qvx::test::RunResult;

const std::filesystem::path kSample = std::filesystem::path(__FILE__).parent_path() / "../../../samples/letter.ps";

// The job without the lines that name the host, the user running the job and the time.
std::string WithoutRunLines(const std::string& job) {
  std::string kept;
  for (size_t start = 0; start < job.size();) {
    const size_t end = std::min(job.find('\n', start), job.size());
    const std::string_view line(job.data() + start, end - start);
    if (line.find("@PJL QJOBINFO") == std::string_view::npos && !line.starts_with("%%For:") &&
        !line.starts_with("%%CreationDate:"))
      kept.append(line).append("\n");
    start = end + 1;
  }
  return kept;
}

std::string UserName() {
  const passwd* user = ::getpwuid(::geteuid());
  return user != nullptr ? user->pw_name : "";
}

class CupsQueueTest : public qvx::test::PrintTest, public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.failure().empty()) GTEST_SKIP() << server_.failure();
    // cupsd started by another user runs filters as that user, and qvx cups add installs the
    // filter only as root.
    if (::geteuid() != 0) GTEST_SKIP() << "the CUPS tests run as root, as cupsd does";
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript (gs, ps2pdf) is not installed";
    pdf_ = (*this / "letter.pdf").string();
    ASSERT_EQ(
        0, std::system(("ps2pdf -sPAPERSIZE=letter " + kSample.string() + " " + pdf_ + " > /dev/null 2>&1").c_str()));
    const RunResult added =
        Qvx(server_, {"cups", "add", "Office", "-P", "Demo", "--device", "file:" + Device(), "--shared"});
    ASSERT_EQ(0, added.status) << added.err;
  }

  RunResult Qvx(const PrivateCups& server, const std::vector<std::string>& args) {
    auto environment = server.Environment();
    environment.emplace_back("QVX_ROOT", root().string());
    return qvx::test::RunProgram(QVX_BINARY, args, environment);
  }

  std::string Device() const { return (*this / "device.prn").string(); }

  // lp -d QUEUE options... DOCUMENT (letter.pdf by default) on the server; the job's end state.
  std::string Lp(const PrivateCups& server, const std::vector<std::string>& options, const std::string& document = "") {
    std::vector<std::string> args{"-d", "Office", "-t", "Q3 report"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(document.empty() ? pdf_ : document);
    const RunResult sent = server.Run("lp", args);
    EXPECT_EQ(0, sent.status) << sent.err;
    const int id = qvx::test::JobId(sent.out);
    EXPECT_GT(id, 0) << sent.out;
    return server.WaitForJob("Office", id);
  }

  PrivateCups server_;
  std::string pdf_;
};

const std::vector<std::string> kConfidentialDraft = {"-o", "job-password=1234", "-o", "OutputOption=ConfidentialPrint",
                                                     "-o", "Watermark=Draft"};

TEST_F(CupsQueueTest, ConfidentialJobArrivesHeldWithItsPinAndDraftUnderItsPagesAsQvxPrintMakesIt) {
  ASSERT_EQ("completed", Lp(server_, kConfidentialDraft)) << server_.ErrorLog();
  const std::string job = ReadFile(Device());
  EXPECT_NE(std::string::npos,
            job.find("@PJL SET JOBNAME = \"Q3 report\"\n@PJL SET USERNAME = \"" + UserName() +
                     "\"\n@PJL SET HOLD = ON\n@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDKEY = \"1234\"\n"))
      << job.substr(0, 600);

  const RunResult printed = Print("qvx-print.prn", {"--hold", "confidential", "--user", UserName(), "--pin", "1234",
                                                    "--watermark", "Draft", "--title", "Q3 report", pdf_});
  ASSERT_EQ(0, printed.status) << printed.err;
  EXPECT_EQ(WithoutRunLines(ReadFile(*this / "qvx-print.prn")), WithoutRunLines(job));

  // The watermark's grey shows on both pages of the letter where the letter leaves the page free.
  const std::vector<qvx::test::Page> pages = Render("device.prn");
  ASSERT_EQ(2u, pages.size());
  for (const qvx::test::Page& page : pages)
    EXPECT_GT(page.Count(0, 0, page.width(), page.height(), [](qvx::test::Rgb c) { return c == kDraftGrey; }), 500);
}

TEST_F(CupsQueueTest, QueueDescriptionPassesCupstestppdWithTheInstalledFilter) {
  const RunResult checked = server_.Run("cupstestppd", {(server_.folder() / "conf/ppd/Office.ppd").string()});
  EXPECT_EQ(0, checked.status) << checked.out << checked.err;
}

// The person who printed the job owns it on the printer, not the user CUPS runs its filters as.
TEST_F(CupsQueueTest, JobNamesTheRequestingUserAsItsOwner) {
  ASSERT_EQ("completed", Lp(server_, {"-U", "alice", "-o", "Watermark=Username"})) << server_.ErrorLog();
  const std::string job = ReadFile(Device());
  EXPECT_NE(std::string::npos, job.find("@PJL QJOBINFO USERID = \"alice\" HOSTID = ")) << job.substr(0, 600);
  EXPECT_NE(std::string::npos, job.find("\n%%For: alice\n")) << job.substr(0, 900);
  // The Username watermark's text: "User:", blanks, the name.
  const size_t text = job.find("(User:");
  ASSERT_NE(std::string::npos, text);
  const size_t name = job.find_first_not_of(' ', text + 6);
  EXPECT_EQ("alice)", job.substr(name, 6));
}

// A picture goes through CUPS' own image filter to a PDF page that the driver prints as it is.
TEST_F(CupsQueueTest, PicturePrintsAsItsPicture) {
  if (!std::filesystem::exists("/usr/lib/cups/filter/imagetopdf"))
    GTEST_SKIP() << "CUPS' image filter (cups-filters) is not installed";
  // A red picture, 60 by 40 pixels.
  std::string picture = "P6\n60 40\n255\n";
  for (int i = 0; i < 60 * 40; ++i) picture += std::string("\xff\x00\x00", 3);
  qvx::test::WriteFile(*this / "red.ppm", picture);
  ASSERT_EQ("completed", Lp(server_, {}, (*this / "red.ppm").string())) << server_.ErrorLog();

  const std::vector<qvx::test::Page> pages = Render("device.prn");
  ASSERT_EQ(1u, pages.size());
  const qvx::test::Page& page = pages[0];
  const int red = page.Count(0, 0, page.width(), page.height(),
                             [](qvx::test::Rgb c) { return c.r > 180 && c.g < 100 && c.b < 100; });
  const int ink = page.Count(0, 0, page.width(), page.height(), qvx::test::IsInk);
  EXPECT_GT(red, 1000);
  EXPECT_GT(red, ink * 9 / 10) << "the page holds other ink than the picture's";
}

// What the job asks for cannot be printed as asked: the job stops with the reason and nothing
// reaches the printer.
TEST_F(CupsQueueTest, RefusedOptionsAndPinsFailTheJobWithTheReason) {
  const struct {
    std::vector<std::string> options;
    std::string reason;
  } cases[] = {
      {{"-o", "job-password=1278", "-o", "OutputOption=ConfidentialPrint"},
       "Invalid characters for PIN.  Must be digits 1-6."},
      {{"-o", "job-password=12", "-o", "OutputOption=ConfidentialPrint"}, "Please enter a 4-digit PIN."},
      {{"-o", "OutputOption=Confidential"}, "OutputOption: 'Confidential' is not valid"},
      {{"-o", "job-password=1234", "-o", "OutputOption=Printer"}, "a PIN holds only Confidential Print jobs"},
      {{"-o", "BalanceCyan=9"}, "BalanceCyan: '9' is not valid; valid values are -5, -4"},
      {{"-o", "OutputOption=Fax", "-o", "FaxNumber=5551234"}, "Please enter a name for the fax recipient."},
  };
  for (const auto& c : cases) {
    qvx::test::WriteFile(Device(), "");
    EXPECT_EQ("stopped", Lp(server_, c.options)) << c.reason;
    // The log writes quotes as \'.
    const std::string log = std::regex_replace(server_.ErrorLog(), std::regex("\\\\'"), "'");
    EXPECT_NE(std::string::npos, log.find(c.reason)) << log;
    EXPECT_EQ("", ReadFile(Device())) << c.reason;
    EXPECT_EQ(std::string::npos, log.find("1278")) << "the PIN reached the log";
  }
}

// An office's machines print to the queue of their CUPS server: the client's queue sends each job
// over IPP to the server's queue, whose filter runs the driver.
TEST_F(CupsQueueTest, JobToAClientQueueArrivesThroughTheSharedServerQueue) {
  PrivateCups client;
  ASSERT_EQ("", client.failure());
  const RunResult added =
      client.Run("lpadmin", {"-p", "Office", "-E", "-v",
                             "ipp://127.0.0.1:" + std::to_string(server_.port()) + "/printers/Office", "-m", "raw"});
  ASSERT_EQ(0, added.status) << added.err;
  ASSERT_EQ("completed", Lp(client, kConfidentialDraft)) << client.ErrorLog();
  // The client's job is done once the server has it; the server's queue prints it.
  for (int i = 0; i < 600 && ReadFile(Device()).find("@PJL EOJ") == std::string::npos; ++i) usleep(100000);
  const std::string job = ReadFile(Device());
  EXPECT_NE(std::string::npos, job.find("@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDKEY = \"1234\"\n"))
      << job.substr(0, 600);
  const RunResult printed = Print("qvx-print.prn", {"--hold", "confidential", "--user", UserName(), "--pin", "1234",
                                                    "--watermark", "Draft", "--title", "Q3 report", pdf_});
  ASSERT_EQ(0, printed.status) << printed.err;
  EXPECT_EQ(WithoutRunLines(ReadFile(*this / "qvx-print.prn")), WithoutRunLines(job));
}

}  // namespace
