/*
 * Runs the built qvx program as a user would and checks its exit status, output text and the files
 * it leaves. Most tests build a settings record in memory, write its raw bytes to a temporary
 * folder, run a devmode subcommand, then read the result back as a record or parse the printed
 * listing. Expected defaults come from calling SetDevmodeDefaults in the test process, so the
 * program and the library must agree byte for byte. Runs within one test share a state root below
 * that folder. The last test covers the permissions of the state folders rather than settings
 * records.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "devmode_defaults.h"
#include "devmode_fields.h"
#include "plugin_devmode.h"
#include "qvx_run_support.h"

namespace {

using qvx::test::ReadFile;
using qvx::test::RunQvx;
using qvx::test::TempDir;
using qvx::test::WriteFile;

// Zeroing first gives the padding bytes a known value. Without it, comparing whole records as
// bytes could differ in places that no field covers.
PluginDevmode ZeroFilledDefaults() {
  PluginDevmode record;
  std::memset(&record, 0, sizeof(record));
  SetDevmodeDefaults(&record);
  return record;
}

std::string BytesOf(const PluginDevmode& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

// The copy is capped at the shorter of the two sizes, so an output file of the wrong length is
// reported as a failed expectation without running past either buffer.
PluginDevmode RecordOf(const std::string& bytes) {
  PluginDevmode record;
  EXPECT_EQ(bytes.size(), sizeof(record));
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof(record)));
  return record;
}

// `show`'s listing as field name -> value, checking that it has one line per field, in order.
std::map<std::string, std::string> Listing(const std::string& out) {
  std::map<std::string, std::string> values;
  std::istringstream lines(out);
  std::string line;
  size_t index = 0;
  const auto& fields = qvx::DevmodeFields();
  while (std::getline(lines, line)) {
    // Only the first " = " splits the line, so a value may contain the same characters. For
    // "dwSize = 7648" the separator is at 6 and the value starts at 9.
    const size_t separator = line.find(" = ");
    EXPECT_NE(separator, std::string::npos) << line;
    // EXPECT_NE does not stop the function, so this skip keeps a malformed line from being cut at
    // npos. The line is not counted in index either.
    if (separator == std::string::npos) continue;
    const std::string name = line.substr(0, separator);
    EXPECT_LT(index, fields.size());
    // A listing with too many lines has already failed above; the guard keeps it from indexing
    // past the end of the field table.
    if (index < fields.size()) {
      EXPECT_EQ(name, fields[index].name);
    }
    values[name] = line.substr(separator + 3);
    ++index;
  }
  // Catches a listing that stops early, which the checks inside the loop cannot notice.
  EXPECT_EQ(index, fields.size());
  return values;
}

// The state root is the "root" subfolder, while the tests' own files lie beside it in dir_. A test
// can therefore scan dir_ for leftovers without descending into the program's state.
class DevmodeCommand : public ::testing::Test {
 protected:
  qvx::test::RunResult Run(const std::vector<std::string>& args) { return RunQvx(dir_ / "root", args); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  TempDir dir_;
};

TEST_F(DevmodeCommand, DefaultWritesTheDefaultedRecordAndShowListsIt) {
  const auto written = Run({"devmode", "default", "-o", Path("d")});
  ASSERT_EQ(written.status, 0) << written.err;
  // Compares the whole file, padding included, so the program must also write zeros in the bytes
  // between fields.
  EXPECT_EQ(ReadFile(Path("d")), BytesOf(ZeroFilledDefaults()));

  const auto shown = Run({"devmode", "show", Path("d")});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const auto values = Listing(shown.out);
  EXPECT_EQ(values.at("dwSize"), "7648");
  EXPECT_EQ(values.at("watermarkFirst.fontFace"), "Arial");
  EXPECT_EQ(values.at("watermarkOther.intensity"), "100");
  EXPECT_EQ(values.at("faxCover.coverParts"), "7");
  EXPECT_EQ(values.at("color.tintwise"), "0");
  EXPECT_EQ(values.at("pageSizePolicy"), "2");
  EXPECT_EQ(values.at("watermarkMarginAdjust"), "1");
  EXPECT_EQ(values.at("holdPin"), "");

  // Without a file argument, show lists the defaults, so the text must equal that of the file just
  // written by default.
  const auto bare = Run({"devmode", "show"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.out, shown.out);
}

// A listing on the screen tells whether a job's PIN is set, never the PIN itself.
TEST_F(DevmodeCommand, ShowMasksTheHoldPin) {
  PluginDevmode record = ZeroFilledDefaults();
  // copy writes four units and no terminator. The text ends at the fifth unit, which still holds
  // its default.
  std::u16string(u"4321").copy(record.holdPin, 4);
  WriteFile(Path("pin"), BytesOf(record));
  const auto shown = Run({"devmode", "show", Path("pin")});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(Listing(shown.out).at("holdPin"), "****");
  // Searches the whole output, not just the holdPin line, so the PIN may not turn up under another
  // name either.
  EXPECT_EQ(shown.out.find("4321"), std::string::npos);
}

TEST_F(DevmodeCommand, MergeAppliesTheRangeRules) {
  PluginDevmode record = ZeroFilledDefaults();
  // Each value lies just outside its range and must fall back to the default: 9 and 8 exceed a
  // maximum of 7, intensity 0 is below 1, and 180.5 is above 180. The other watermark's -180 sits
  // on the boundary and must survive.
  record.outputOption = OutputOption{9};
  record.pageSizePolicy = 8;
  record.watermarkFirst.intensity = 0;
  record.watermarkFirst.angle = 180.5;
  record.watermarkOther.angle = -180.0;
  WriteFile(Path("in"), BytesOf(record));

  const auto merged = Run({"devmode", "merge", Path("in"), "-o", Path("out")});
  ASSERT_EQ(merged.status, 0) << merged.err;
  const PluginDevmode out = RecordOf(ReadFile(Path("out")));
  EXPECT_EQ(out.outputOption, OutputOption::Printer);
  EXPECT_EQ(out.pageSizePolicy, 2);
  EXPECT_EQ(out.watermarkFirst.intensity, 100);
  EXPECT_EQ(out.watermarkFirst.angle, 0.0);
  EXPECT_EQ(out.watermarkOther.angle, -180.0);

  // Reads the merged file again through show, which ties the enum value Printer to the number 0 a
  // user sees.
  const auto values = Listing(Run({"devmode", "show", Path("out")}).out);
  EXPECT_EQ(values.at("outputOption"), "0");
  EXPECT_EQ(values.at("pageSizePolicy"), "2");
  EXPECT_EQ(values.at("watermarkFirst.intensity"), "100");
  EXPECT_EQ(values.at("watermarkFirst.angle"), "0");
}

// What a merge takes from an input file, by the file's length and the size its header declares:
// bytes the file does not hold are never read and leave the defaults in place. The probed fields
// have non-zero defaults, so that zeros read in place of missing bytes would show.
TEST_F(DevmodeCommand, MergeTakesOnlyBytesTheFileHolds) {
  PluginDevmode source = ZeroFilledDefaults();
  source.watermarkFirst.intensity = 50;  // offset 688, default 100
  source.pageSizePolicy = 5;             // offset 1440, default 2
  source.watermarkMarginAdjust = 0;      // offset 2532, default 1
  source.faxCover.coverParts = 3;        // offset 7324, default 7
  std::string full = BytesOf(source);
  // Appends 1352 filler bytes after the 7648-byte record, so the 9000-byte case has trailing data
  // that must not affect the result.
  full.resize(9000, '\x5A');
  // A field is taken only if it lies below the smallest of the file length, the declared size and
  // the record size. With 1000 bytes declaring 9000 the limit is 1000: the intensity at 688 is
  // taken, while the fields at 1440, 2532 and 7324 keep their defaults. A declared size of 0 takes
  // nothing.
  const struct {
    size_t fileLength;
    DWORD declared;
    bool intensity, pageSizePolicy, marginAdjust, coverParts;  // taken from the file
  } cases[] = {
      {7648, 7648, true, true, true, true},
      {9000, 9000, true, true, true, true},
      {7648, 2000, true, true, false, false},
      {2000, 7648, true, true, false, false},
      {1000, 9000, true, false, false, false},
      {12, 7648, false, false, false, false},
      {7648, 0, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fileLength << " bytes, declaring " << c.declared);
    std::string bytes = full.substr(0, c.fileLength);
    // The declared size is the record's first four bytes. The shortest case has 12 bytes, so the
    // write fits, and it changes only this case's copy of full.
    std::memcpy(bytes.data(), &c.declared, sizeof(c.declared));
    WriteFile(Path("in"), bytes);
    const auto merged = Run({"devmode", "merge", Path("in"), "-o", Path("out")});
    ASSERT_EQ(merged.status, 0) << merged.err;
    const PluginDevmode out = RecordOf(ReadFile(Path("out")));
    // The output states its own true size, whatever the input declared.
    EXPECT_EQ(out.dwSize, 7648u);
    EXPECT_EQ(out.watermarkFirst.intensity, c.intensity ? 50 : 100);
    EXPECT_EQ(out.pageSizePolicy, c.pageSizePolicy ? 5 : 2);
    EXPECT_EQ(out.watermarkMarginAdjust, c.marginAdjust ? 0 : 1);
    EXPECT_EQ(out.faxCover.coverParts, c.coverParts ? 3u : 7u);
  }
}

TEST_F(DevmodeCommand, MergeOfAForeignSectionGivesDefaults) {
  PluginDevmode source = ZeroFilledDefaults();
  // A different signature makes merge ignore the whole input. The altered rotate180 is there to
  // show up if any of it were taken.
  source.dwSignature = 0x41424344;
  source.rotate180 = 1;
  WriteFile(Path("in"), BytesOf(source));
  ASSERT_EQ(Run({"devmode", "merge", Path("in"), "-o", Path("out")}).status, 0);
  EXPECT_EQ(ReadFile(Path("out")), BytesOf(ZeroFilledDefaults()));
}

// Failures name the file and the problem, exit non-zero, and leave the output as it was.
TEST_F(DevmodeCommand, UnreadableOrMisshapenFilesFailWithoutWriting) {
  // show wants exactly 7648 bytes, so 100 is too short and 7649 is one too many. merge accepts
  // partial records, as the 12-byte case above shows, and refuses only a file too short for the
  // header, here 5 bytes.
  WriteFile(Path("short"), std::string(100, '\0'));
  WriteFile(Path("long"), std::string(7649, '\0'));
  WriteFile(Path("tiny"), std::string(5, '\0'));
  WriteFile(Path("out"), "previous");
  const struct {
    std::vector<std::string> args;
    std::string named;
    std::string problem;
  } cases[] = {
      {{"show", Path("missing")}, Path("missing"), "No such file"},
      {{"show", Path("short")}, Path("short"), "is 100 bytes long; a settings record is 7648 bytes"},
      {{"show", Path("long")}, Path("long"), "longer than 7648"},
      {{"show", dir_.path().string()}, dir_.path().string(), "Is a directory"},
      {{"merge", Path("missing"), "-o", Path("out")}, Path("missing"), "No such file"},
      {{"merge", Path("tiny"), "-o", Path("out")}, Path("tiny"), "too short for a settings record header"},
      {{"default", "-o", Path("no/such/dir/out")}, Path("no/such/dir/out"), "cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args{"devmode"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
    // Checked after every case, including those that do not name "out", since an earlier failure
    // must not have touched it either.
    EXPECT_EQ(ReadFile(Path("out")), "previous");
  }
  // Looks for names containing "out." beside the target. The target itself is plain "out" and does
  // not match.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().find("out."), std::string::npos) << "temporary file left behind";
}

// Usage errors exit with 2, failures while running with 1. The files a and b do not exist, so a
// status of 2 also shows that the arguments are judged before any file is opened.
TEST_F(DevmodeCommand, WrongArgumentsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"devmode"},
      {"devmode", "frobnicate"},
      {"devmode", "default"},
      {"devmode", "default", "extra", "-o", Path("x")},
      {"devmode", "merge", "-o", Path("x")},
      {"devmode", "merge", Path("a"), Path("b"), "-o", Path("x")},
      {"devmode", "show", Path("a"), Path("b")},
      {"devmode", "show", "-o", Path("x")},
      {"devmode", "default", "-o"},
      {"devmode", "default", "--force", "-o", Path("x")},
  };
  for (const auto& args : cases) {
    const auto result = Run(args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_NE(result.err.find("usage:"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x")));
}

}  // namespace

namespace {

TEST_F(DevmodeCommand, OutputGoesIntoDevicesAndThroughLinksAndAFullDeviceIsAnError) {
  // A full device of the test's own when it may make one; the machine's, which it cannot replace.
  std::string full = Path("full");
  // Character device 1,7 is Linux's full device: every write to it fails for lack of space.
  // Creating one needs privilege, hence the fallback.
  if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  const auto refused = Run({"devmode", "default", "-o", full});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot write " + full + ": the disk is full"), std::string::npos) << refused.err;
  struct stat info {};
  // lstat looks at the name itself. It must still be a character device, which shows that the
  // failed write did not replace the node with a regular file.
  ASSERT_EQ(::lstat(full.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  qvx::test::WriteFile(Path("real"), "old");
  // The target is relative and resolves against the link's own folder, so it means the "real" file
  // just written.
  std::filesystem::create_symlink("real", Path("link"));
  ASSERT_EQ(Run({"devmode", "default", "-o", Path("link")}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
  // The three old bytes are gone and a full record stands in the link's target, so the write
  // followed the link instead of replacing it.
  EXPECT_EQ(std::filesystem::file_size(Path("real")), sizeof(PluginDevmode));
}

TEST_F(DevmodeCommand, AnExistingStateFolderIsTightenedToTheUserAlone) {
  const std::filesystem::path root = dir_ / "root";
  std::filesystem::create_directories(root / "drivers" / "Old Driver");
  for (const auto& folder : {root, root / "drivers", root / "drivers" / "Old Driver"})
    std::filesystem::permissions(folder, std::filesystem::perms::all);
  // A command that only lists drivers is enough to tighten the folders, from open to everyone
  // (0777) to the owner alone (0700), at all three levels.
  ASSERT_EQ(Run({"driver", "list"}).status, 0);
  for (const auto& folder : {root, root / "drivers", root / "drivers" / "Old Driver"})
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
}

}  // namespace
