// Whole job streams from the core driver with the real render plug-in, against golden files, and
// through Ghostscript. The streams are deterministic: the user is QVX_USER and the computer name
// is replaced by "HOST" before comparing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <winbase.h>
#include <wingdi.h>
#include <winspool.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "devmode_defaults.h"
#include "ghostscript.h"
#include "plugin_devmode.h"
#include "psdriver/pdev.h"
#include "psdriver/ppd_features.h"

extern char** environ;

namespace {

using namespace qvx::psdriver;

// The program's fresh state root (the platform fixes it at first use) with the demo printer
// installed by qvx, as a user would.
const std::filesystem::path& StateRootWithPrinter() {
  // The static is initialised once per process, so the tests share one installed printer. The path
  // is built straight from QVX_ROOT, which therefore has to be set before the first call.
  static const std::filesystem::path root = [] {
    const std::filesystem::path path = getenv("QVX_ROOT");
    std::vector<std::string> args = {QVX_BINARY, "printer", "add", "Demo", "--ppd", QVX_DEMO_PPD, "--port",
                                     "file:" + (path / "port.prn").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // Starting from -1 makes a spawn that fails, and so never sets status, fail the expectation
    // below as well.
    int status = -1;
    if (posix_spawn(&child, QVX_BINARY, nullptr, nullptr, argv.data(), environ) == 0) waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "qvx printer add failed";
    return path;
  }();
  return root;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Cuts text that does not fit and always ends the field with a zero. With capacity 5, "1234" fills
// places 0 to 3 and the zero goes to place 4. The capacity must be at least 1, since capacity - 1
// would wrap around at 0.
void CopyText(WCHAR* field, size_t capacity, std::u16string_view text) {
  const size_t length = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), length, field);
  field[length] = 0;
}

// What a test changes in the device mode. The default functions do nothing, so a case may set just
// the parts it needs. Devmode applies publicPart first, then the selections, then record, each
// after the defaults of its part.
struct JobSettings {
  std::function<void(PluginDevmode&)> record = [](PluginDevmode&) {};
  std::function<void(DEVMODEW&)> publicPart = [](DEVMODEW&) {};
  std::vector<std::pair<std::string, std::string>> selections;
};

// Builds a device mode, prints numbered pages with it and checks the resulting stream against a
// golden file and Ghostscript. The tests share the installed printer but get a directory and a
// model of their own.
class JobscribeJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user name ends up in the job header, so it is fixed here, replacing any value from the
    // environment; otherwise the golden streams would differ between users.
    setenv("QVX_USER", "alice", 1);
    dir_ = std::filesystem::temp_directory_path() / ("qvx-jobs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    StateRootWithPrinter();
    model_ = PpdModel::Open(QVX_DEMO_PPD);
    ASSERT_NE(model_, nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A full device mode: the public part, the core part with the selections, the plug-in record.
  DevmodeBuffer Devmode(const JobSettings& settings) {
    // This offset serves twice, for the size of the buffer and for the place of the record, so the
    // two cannot drift apart.
    const size_t recordOffset = AlignSection(sizeof(DEVMODEW) + sizeof(CoreDevmode));
    DevmodeBuffer devmode(recordOffset + sizeof(PluginDevmode));
    DEVMODEW& dm = *devmode.get();
    dm.dmSize = sizeof(DEVMODEW);
    // The extra size counts all that follows the public part: the core part, any gap before the
    // record, and the record itself.
    dm.dmDriverExtra = static_cast<WORD>(devmode.size() - sizeof(DEVMODEW));
    dm.dmCopies = 1;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmDuplex = DMDUP_SIMPLEX;
    settings.publicPart(dm);
    auto* core = CorePart(devmode.get());
    // When CorePart finds no core part in the buffer, one is laid out by hand directly behind the
    // public part, with no selections yet.
    if (core == nullptr) {
      core = reinterpret_cast<CoreDevmode*>(reinterpret_cast<BYTE*>(devmode.get()) + sizeof(DEVMODEW));
      *core = CoreDevmode{sizeof(CoreDevmode), kCoreDevmodeSignature, kCoreDevmodeVersion, 0, {}};
    }
    for (const auto& [feature, option] : settings.selections) SetSelectedOption(*core, feature, option);
    auto* record = reinterpret_cast<PluginDevmode*>(reinterpret_cast<BYTE*>(devmode.get()) + recordOffset);
    // The defaults come first because they would overwrite what the test sets in the record.
    SetDevmodeDefaults(record);
    settings.record(*record);
    return devmode;
  }

  // Prints pages numbered pages through the core driver with Jobscribe; the bytes that reached
  // the spooler.
  std::string Print(const JobSettings& settings, int pages, const std::u16string& title = u"Q3 report") {
    // The job goes through the spooler into a file of its own.
    std::u16string printer = u"Demo";
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(printer.data(), &handle, nullptr));
    const std::filesystem::path out = dir_ / "spooled.prn";
    // A test may print several times into this name. Removing the old file keeps a job that spools
    // nothing from returning the stream of the job before it.
    std::filesystem::remove(out);
    std::u16string docName = title, outFile = out.u16string(), datatype = u"RAW";
    DOC_INFO_1W doc{docName.data(), outFile.data(), datatype.data()};
    // The spooler's document is opened before the device exists, because StartDoc on the device
    // needs the job number returned here.
    const DWORD jobId = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(jobId, 0u);
    PsDeviceConfig config;
    config.printerName = printer;
    config.hPrinter = handle;
    config.devmode = Devmode(settings);
    // CorePart returns a pointer into the device mode's buffer, so config.devmode has to be filled
    // before the features and the setup are made from it.
    auto features = std::make_shared<PpdFeatures>(model_, CorePart(config.devmode.get()));
    config.setup = BuildJobSetup(*features, *config.devmode.get(), "alice");
    config.features = features;
    config.loadPlugin = [](IUnknown* helper) { return LoadRenderPlugin(QVX_JOBSCRIBE, helper); };
    // The device's bytes go to the spooler through this handle, which must stay open as long as
    // the device can write.
    config.spoolWrite = [handle](const BYTE* bytes, DWORD size, DWORD* written) {
      return WritePrinter(handle, const_cast<BYTE*>(bytes), size, written) != FALSE;
    };
    auto device = PsDevice::Enable(std::move(config));
    EXPECT_NE(device, nullptr);
    if (device == nullptr) return {};
    std::u16string name = title;
    EXPECT_TRUE(device->StartDoc(name.data(), jobId));
    for (int page = 1; page <= pages; ++page) {
      EXPECT_TRUE(device->StartPage());
      std::string content = "0.8 setgray 40 40 532 712 rectfill 0 setgray /Helvetica findfont 300 scalefont setfont "
                            "150 250 moveto (" + std::to_string(page) + ") show\n";
      // The passthrough data starts with a two-byte count of the bytes that follow. The escape
      // string is thus two bytes longer than the content, while the expected return value is the
      // content's size alone. The count is a WORD, so the content must stay below 65536 bytes.
      std::string escape(2, '\0');
      const auto count = static_cast<WORD>(content.size());
      std::memcpy(escape.data(), &count, 2);
      escape += content;
      EXPECT_EQ(device->Escape(POSTSCRIPT_PASSTHROUGH, static_cast<ULONG>(escape.size()), escape.data(), 0, nullptr),
                count);
      EXPECT_TRUE(device->SendPage());
    }
    EXPECT_TRUE(device->EndDoc(0));
    // The device goes first, while the spooler document and the handle it writes through are still
    // open.
    device.reset();
    EXPECT_TRUE(EndDocPrinter(handle));
    ClosePrinter(handle);
    // A job that reached no file gives an empty string, which the tests of file and suppressed
    // output rely on.
    return std::filesystem::exists(out) ? ReadAll(out) : std::string();
  }

  static std::string Normalised(std::string stream) {
    char host[64] = {};
    DWORD size = sizeof host;
    if (!GetComputerNameA(host, &size)) host[0] = 0;
    // The text searched for includes the key and both quotes, so the computer's name is left alone
    // where it occurs elsewhere in the stream, for instance in a title.
    const std::string from = std::string("HOSTID = \"") + host + "\"";
    for (size_t at = stream.find(from); at != std::string::npos; at = stream.find(from, at))
      stream.replace(at, from.size(), "HOSTID = \"HOST\"");
    return stream;
  }

  // Compares with the golden stream; QVX_UPDATE_GOLDEN=1 writes it instead.
  void ExpectGolden(const std::string& stream, const std::string& name) {
    const std::filesystem::path golden = std::filesystem::path(QVX_GOLDEN_DIR) / (name + ".prn");
    const std::string normalised = Normalised(stream);
    // In update mode nothing is compared: the normalised stream becomes the new golden file and
    // the check passes.
    if (getenv("QVX_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(golden, std::ios::binary) << normalised;
      return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(normalised, ReadAll(golden)) << name;
  }

  // Without Ghostscript the test goes on (its other checks still count) and is reported skipped.
  void ExpectPrints(const std::string& stream, int sheets, const std::string& name) {
    if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
    const auto file = dir_ / (name + ".prn");
    // The temporary stream is closed at the end of this statement, so Ghostscript finds the
    // complete file.
    std::ofstream(file, std::ios::binary) << stream;
    const GhostscriptResult result = RunGhostscript(file);
    EXPECT_TRUE(result.ok) << name << "\n" << result.output;
    // The pages Ghostscript shows are printed sides, not the document's pages: with several pages
    // per sheet there are fewer of them.
    EXPECT_EQ(result.pages, sheets) << name;
  }

  std::filesystem::path dir_;
  std::shared_ptr<const PpdModel> model_;
};

TEST_F(JobscribeJob, ConfidentialJobStartsWithTheJobHeaderAndEndsWithTheJobEnd) {
  JobSettings settings;
  settings.record = [](PluginDevmode& r) {
    r.outputOption = OutputOption::ConfidentialPrint;
    CopyText(r.holdUserName, 25, u"alice");
    CopyText(r.holdPin, 5, u"1234");
  };
  const std::string stream = Print(settings, 3);
  const std::string start =
      "\x1b%-12345X@PJL JOB\n@PJL SET QMULTIPAGEPRINT=OFF\n@PJL QJOBINFO USERID = \"alice\" HOSTID = \"HOST\"\n"
      "@PJL SET JOBNAME = \"Q3 report\"\n@PJL SET USERNAME = \"alice\"\n@PJL SET HOLD = ON\n"
      "@PJL SET HOLDTYPE = PRIVATE\n@PJL SET HOLDKEY = \"1234\"\n";
  // A result of 0 from rfind with position 0 means the stream begins with this text. It is
  // normalised first because the expected header names the computer HOST.
  EXPECT_EQ(Normalised(stream).rfind(start, 0), 0u) << stream.substr(0, 400);
  EXPECT_NE(stream.find("@PJL ENTER LANGUAGE = Postscript \n%!PS-Adobe-3.0\n"), std::string::npos);
  EXPECT_NE(stream.find("%%Quorvex PS System Driver Version:  3.0\n%%EndComments\n"), std::string::npos);
  for (int page = 1; page <= 3; ++page) {
    const std::string comment = "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    EXPECT_NE(stream.find(comment), std::string::npos) << comment;
  }
  // The end is compared as one piece, so the page total, the end-of-file mark and the closing PJL
  // commands must follow each other with nothing after them.
  EXPECT_TRUE(stream.ends_with("%%Trailer\n%%Pages: 3\n%%EOF\n\x1b%-12345X@PJL RDYMSG DISPLAY = \"\"\n"
                              "\x1b%-12345X@PJL EOJ\n\x1b%-12345X"));
  ExpectGolden(stream, "confidential");
  ExpectPrints(stream, 3, "confidential");
}

TEST_F(JobscribeJob, GoldenStreamsOfTheOutputAndColourSettings) {
  struct Case {
    const char* name;
    JobSettings settings;
    // pages is how many the document prints, sheets how many Ghostscript should show.
    int pages, sheets;
  };
  std::vector<Case> cases;
  cases.push_back({"reserve", {}, 1, 1});
  cases.back().settings.record = [](PluginDevmode& r) {
    r.outputOption = OutputOption::ReservePrint;
    CopyText(r.holdUserName, 25, u"bob");
  };
  cases.push_back({"verify-copies", {}, 1, 1});
  cases.back().settings.record = [](PluginDevmode& r) {
    r.outputOption = OutputOption::VerifyPrint;
    CopyText(r.holdUserName, 25, u"carol");
  };
  // Five copies are asked for, yet one page is expected from Ghostscript; the copies are covered
  // by the golden stream.
  cases.back().settings.publicPart = [](DEVMODEW& dm) { dm.dmCopies = 5; };
  cases.push_back({"fax", {}, 1, 1});
  cases.back().settings.record = [](PluginDevmode& r) {
    r.outputOption = OutputOption::Fax;
    CopyText(r.faxCover.recipientFax, 128, u"555-0100");
    CopyText(r.faxCover.stationId, 128, u"Front desk");
  };
  cases.push_back({"colour-manual", {}, 2, 2});
  // Within the RGB, CMYK and balance groups no two values are equal, so a mix-up of two settings
  // cannot go unnoticed by giving the same numbers. The balance covers positive, negative and
  // zero.
  cases.back().settings.record = [](PluginDevmode& r) {
    r.color.correction = 3;
    r.color.rgbText = 1;
    r.color.rgbGraphics = 2;
    r.color.rgbImages = 0;
    r.color.cmykText = 3;
    r.color.cmykGraphics = 4;
    r.color.cmykImages = 1;
    r.color.balanceOn = 1;
    r.color.balanceCyan = 2;
    r.color.balanceMagenta = -1;
    r.color.balanceYellow = -3;
    r.color.balanceBlack = 0;
    r.color.tintwise = 2;
  };
  cases.push_back({"rotate180", {}, 2, 2});
  cases.back().settings.record = [](PluginDevmode& r) { r.rotate180 = 1; };
  cases.push_back({"a4-duplex-copies", {}, 2, 2});
  cases.back().settings.selections = {{"PageSize", "A4"}, {"Duplex", "DuplexNoTumble"}, {"Resolution", "1200dpi"}};
  cases.back().settings.publicPart = [](DEVMODEW& dm) { dm.dmCopies = 2; };
  // Five pages at four to a sheet: the first sheet takes pages 1 to 4, the second page 5 alone,
  // hence 2.
  cases.push_back({"landscape-4up", {}, 5, 2});
  cases.back().settings.selections = {{"%PagePerSheet", "4"}};
  cases.back().settings.publicPart = [](DEVMODEW& dm) { dm.dmOrientation = DMORIENT_LANDSCAPE; };

  for (const Case& c : cases) {
    const std::string stream = Print(c.settings, c.pages);
    ExpectGolden(stream, c.name);
    ExpectPrints(stream, c.sheets, c.name);
  }
}

TEST_F(JobscribeJob, FileAndEpsOutputGoToTheFileAndNothingToTheSpooler) {
  for (const OutputOption option : {OutputOption::File, OutputOption::Eps}) {
    const std::filesystem::path target = dir_ / (option == OutputOption::File ? "job.prn" : "job.eps");
    std::ofstream(target) << std::string(100, 'x');  // an old file is replaced
    JobSettings settings;
    settings.record = [&](PluginDevmode& r) {
      r.outputOption = option;
      const std::u16string path = std::u16string(target.u16string());
      CopyText(r.outputFilePath, 512, path);
    };
    // Print returns what came through the spooler, so it must be empty here; the job itself is
    // read from the target file.
    const std::string spooled = Print(settings, 2);
    EXPECT_TRUE(spooled.empty());
    const std::string written = ReadAll(target);
    const std::string name = option == OutputOption::File ? "file-output" : "eps-output";
    ExpectGolden(written, name);
    ExpectPrints(written, 2, name);
    // EPS output leaves out the page-size policy.
    EXPECT_EQ(written.find("/Policies") == std::string::npos, option == OutputOption::Eps);
  }
}

TEST_F(JobscribeJob, SuppressedOutputReachesNeitherTheSpoolerNorAFile) {
  const std::filesystem::path target = dir_ / "never.prn";
  JobSettings settings;
  settings.record = [&](PluginDevmode& r) {
    // The record also asks for file output with a valid path, so the test shows that suppressing
    // wins over the file as well as over the spooler.
    r.suppressOutput = 1;
    r.outputOption = OutputOption::File;
    CopyText(r.outputFilePath, 512, target.u16string());
  };
  EXPECT_TRUE(Print(settings, 2).empty());
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(JobscribeJob, ManualDuplexNupJobsRunInGhostscript) {
  // The printer does manual duplex; asking for duplex makes the plug-in rearrange the N-up
  // procedures page by page.
  std::vector<std::pair<std::string, std::string>> streams;
  for (const char* perSheet : {"2", "4"}) {
    JobSettings settings;
    settings.selections = {{"%PagePerSheet", perSheet}, {"Duplex", "DuplexNoTumble"}};
    // Duplex is asked for in both places that can hold it, the public part here and the Duplex
    // selection above.
    settings.publicPart = [](DEVMODEW& dm) { dm.dmDuplex = DMDUP_VERTICAL; };
    const std::string stream = Print(settings, 6);
    // The N-up procedures must appear with empty bodies, and the sn1 definition checked next must
    // be present too.
    EXPECT_NE(stream.find("/definenup {} def\n/startnup {} def\n/finalpage {} def\n"), std::string::npos) << perSheet;
    EXPECT_NE(stream.find("/sn1 exch def\n"), std::string::npos);
    ExpectGolden(stream, std::string("manual-duplex-") + perSheet + "up");
    // The streams are kept for a second loop because GTEST_SKIP leaves the test at once. This way
    // both layouts are compared with their golden files even where Ghostscript is missing.
    streams.emplace_back(perSheet, stream);
  }
  if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  for (const auto& [perSheet, stream] : streams) {
    const auto file = dir_ / "manual.prn";
    std::ofstream(file, std::ios::binary) << stream;
    const GhostscriptResult result = RunGhostscript(file);
    EXPECT_TRUE(result.ok) << perSheet << "\n" << result.output;
    // Every sheet full but the last: six pages on three sheets of two, two sheets of four.
    EXPECT_EQ(result.pages, perSheet == std::string("2") ? 3 : 2) << perSheet;
  }
}

}  // namespace

namespace {

// A document of one page on an application's device context, into a file of its own.
std::string PrintDocument(HDC hdc, const WCHAR* name, const std::filesystem::path& file) {
  // info holds a pointer into this string, so it needs a name and must live until StartDocW has
  // returned.
  const std::u16string output = file.u16string();
  const DOCINFOW info{sizeof(DOCINFOW), name, output.c_str(), nullptr, 0};
  // These calls return a positive value on success. The file is read after EndDoc, when the job is
  // complete.
  EXPECT_GT(StartDocW(hdc, &info), 0);
  EXPECT_GT(StartPage(hdc), 0);
  EXPECT_GT(EndPage(hdc), 0);
  EXPECT_GT(EndDoc(hdc), 0);
  return ReadAll(file);
}

}  // namespace

TEST_F(JobscribeJob, EachDocumentOfADeviceContextIsAJobOfItsOwnAndANamelessOneKeepsTheStoredName) {
  const HDC hdc = CreateDCW(nullptr, u"Demo", nullptr, nullptr);
  ASSERT_NE(hdc, nullptr);
  // The render state's document name (offset 48), set before the document starts.
  constexpr int kRenderState = 2632, kDocumentName = 48;
  std::vector<char> state(kRenderState);
  // The state is read whole, changed in one field and written back whole, so its other fields keep
  // their values. This call passes just an output buffer, the later one just an input buffer.
  ASSERT_EQ(ExtEscape(hdc, 0x10006, 0, nullptr, kRenderState, state.data()), kRenderState);
  const std::u16string stored = u"Stored name";
  // The copy includes the terminating zero: 11 characters and the zero make 24 bytes, at offsets
  // 48 to 71.
  std::memcpy(state.data() + kDocumentName, stored.c_str(), (stored.size() + 1) * sizeof(char16_t));
  ASSERT_EQ(ExtEscape(hdc, 0x1000B, kRenderState, state.data(), 0, nullptr), kRenderState);

  // With a null name the stored one must appear in the job header.
  const std::string first = PrintDocument(hdc, nullptr, dir_ / "first.prn");
  EXPECT_NE(first.find("@PJL SET JOBNAME = \"Stored name\"\n"), std::string::npos) << first.substr(0, 300);
  // The same device context prints again, now with a name of its own, which must win over the
  // stored one.
  const std::string second = PrintDocument(hdc, u"Second", dir_ / "second.prn");
  EXPECT_NE(second.find("@PJL SET JOBNAME = \"Second\"\n"), std::string::npos) << second.substr(0, 300);
  EXPECT_NE(second.find("%%Page: 1 1\n"), std::string::npos);
  // Had the page count carried on from the first document, this page would be numbered 2 and the
  // total below would not be 1.
  EXPECT_EQ(second.find("%%Page: 2 2\n"), std::string::npos);
  EXPECT_NE(second.find("%%Pages: 1\n"), std::string::npos);
  DeleteDC(hdc);
}
