// Drivers and print processors through their published behaviour.
#include "base/state_root.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

// Tests that install, list, query and delete drivers and print processors through the spooler's
// calls. QueryInfo takes a lambda that leaves buffer, size and needed size open, so one helper
// serves the different information calls. The structures it yields point to strings inside the
// same buffer, so each InfoBuffer is kept in a variable while its fields are read. A refused call
// returns FALSE, and the reason is then read from GetLastError.
class DriverApi : public SpoolerTest {};

// Splits a list whose entries each end in a null character and which ends with an empty entry. For
// "a", "bc" the steps are 2 and 3 characters, after which the empty entry stops the loop. The step
// uses the entry the body has just added. A null list gives no entries.
std::vector<std::u16string> SplitList(LPCWSTR list) {
  std::vector<std::u16string> entries;
  for (LPCWSTR entry = list; entry != nullptr && *entry != u'\0'; entry += entries.back().size() + 1)
    entries.emplace_back(entry);
  return entries;
}

TEST_F(DriverApi, EveryLevelAnswersTheInstalledDriver) {
  const std::u16string driver = InstallDriver();
  HANDLE printer = AddPrinter(driver, u"file:/tmp/a.prn");
  const std::filesystem::path files = Folder("files-Driver");
  // A null environment asks for the driver of the machine's own, which level 2 reports as "Linux
  // x86_64".
  const auto query = [&](DWORD level) {
    return QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
      return GetPrinterDriverW(printer, nullptr, level, data, size, needed);
    });
  };

  InfoBuffer level1 = query(1);
  EXPECT_EQ(WideOrEmpty(level1.as<DRIVER_INFO_1W>()->pName), driver);

  InfoBuffer level2 = query(2);
  const auto* info2 = level2.as<DRIVER_INFO_2W>();
  EXPECT_EQ(WideOrEmpty(info2->pName), driver);
  EXPECT_EQ(WideOrEmpty(info2->pEnvironment), u"Linux x86_64");
  EXPECT_EQ(Narrow(WideOrEmpty(info2->pDataFile)), (files / "model.ppd").string());
  EXPECT_EQ(Narrow(WideOrEmpty(info2->pDriverPath)), (files / "render.so").string());

  for (DWORD level : {3u, 6u}) {
    InfoBuffer buffer = query(level);
    const auto* info3 = buffer.as<DRIVER_INFO_3W>();  // level 6 begins with level 3's fields
    EXPECT_EQ(Narrow(WideOrEmpty(info3->pConfigFile)), (files / "ui.so").string()) << level;
    EXPECT_EQ(SplitList(info3->pDependentFiles),
              (std::vector<std::u16string>{Wide((files / "plugin.so").string()), Wide((files / "plugins.ini").string())}))
        << level;
  }

  DWORD needed = 0;
  SetLastError(0);
  // With no buffer, a known level would fail for lack of room; the error expected here shows that
  // the level is judged first.
  EXPECT_FALSE(GetPrinterDriverW(printer, nullptr, 4, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  std::u16string otherEnvironment = u"Windows x64";
  // Level 2 is a valid level, so the environment is what is wrong. The error left by the call
  // before is a different one and cannot pass for this one.
  EXPECT_FALSE(GetPrinterDriverW(printer, otherEnvironment.data(), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(DriverApi, EnumPrinterDriversListsInstalledDrivers) {
  const std::u16string first = InstallDriver("First"), second = InstallDriver("Second");
  DWORD returned = 0;
  InfoBuffer buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
    // The call sets returned to the number of structures it wrote; the lambda captures it by
    // reference to hand it out.
    return EnumPrinterDriversW(nullptr, nullptr, 3, data, size, needed, &returned);
  });
  std::vector<std::u16string> names;
  // The structures lie side by side at the start of the buffer, so they are indexed like an array.
  for (DWORD i = 0; i < returned; ++i) names.push_back(WideOrEmpty(buffer.as<DRIVER_INFO_3W>()[i].pName));
  EXPECT_NE(std::find(names.begin(), names.end(), first), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), second), names.end());
}

TEST_F(DriverApi, InstallingTwiceOrWithoutItsModulesIsRefused) {
  const std::u16string driver = InstallDriver();
  // The structure's fields point to writable characters, so each string needs a variable that
  // lives until the calls are done.
  std::u16string name = driver, path = u"/x.so", empty;
  DRIVER_INFO_3W info{};
  info.pName = name.data();
  // All three paths are filled in, which leaves the name already taken as the reason for the
  // refusal.
  info.pDriverPath = path.data();
  info.pDataFile = path.data();
  info.pConfigFile = path.data();
  SetLastError(0);
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DRIVER_ALREADY_INSTALLED));
  std::u16string fresh = u"Fresh";
  info.pName = fresh.data();
  // Now the name is new and the empty configuration file is the fault; it is an empty string here,
  // not a null pointer.
  info.pConfigFile = empty.data();
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverApi, ADriverInUseStaysAndDeletingItRemovesOnlyItsOwnFolder) {
  // The driver's files: two in its own folder below the drivers folder, one outside (as the
  // platform library is), which deletion must leave alone.
  const std::u16string name = Name("Driver");
  DWORD size = 0;
  // This first call just learns the size. It is in bytes, hence the division by sizeof(WCHAR) for
  // the string's length.
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &size);
  std::u16string directory(size / sizeof(WCHAR), u'\0');
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory.data()), size, &size));
  // The size counted the terminator; left in, it would make the string one character longer than
  // the path it is compared with.
  directory.resize(directory.size() - 1);
  EXPECT_EQ(Narrow(directory), (qvx::base::StateRoot() / "drivers").string());
  // The driver's own folder is the one below the drivers folder that bears its name. The test
  // creates and fills it before the driver is added.
  const std::filesystem::path own = std::filesystem::path(Narrow(directory)) / Narrow(name);
  std::filesystem::create_directories(own);
  const std::filesystem::path outside = Folder("outside") / "core.so";
  WriteFile(own / "model.ppd", "ppd");
  WriteFile(own / "plugin.so", "plugin");
  WriteFile(outside, "core");
  // The first null character ends the single entry and the second ends the list.
  std::u16string nameCopy = name, dataFile = Wide((own / "model.ppd").string()), core = Wide(outside.string()),
                 dependents = Wide((own / "plugin.so").string()) + u'\0' + u'\0';
  DRIVER_INFO_3W info{};
  info.pName = nameCopy.data();
  info.pDataFile = dataFile.data();
  // Both modules are the file outside, so the driver really lists a file that its deletion must
  // not touch.
  info.pDriverPath = core.data();
  info.pConfigFile = core.data();
  info.pDependentFiles = dependents.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  // This printer is what puts the driver in use.
  HANDLE printer = AddPrinter(name, u"file:/tmp/a.prn");

  SetLastError(0);
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, nameCopy.data(), DPD_DELETE_ALL_FILES, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DRIVER_IN_USE));
  // The refusal comes before any file is removed, even with the flag that asks for all files to
  // go.
  EXPECT_TRUE(std::filesystem::exists(own / "model.ppd"));

  ASSERT_TRUE(DeletePrinter(printer));
  // The same call as before; deleting the printer is all that changed.
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, nameCopy.data(), DPD_DELETE_ALL_FILES, 0)) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(own));
  EXPECT_TRUE(std::filesystem::exists(outside));
  SetLastError(0);
  // The name is forgotten along with the files, so a second deletion finds no driver.
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, nameCopy.data(), 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

// A driver name that is a path names no folder below the drivers folder, so deleting the driver
// with its files leaves the files it listed where that path points.
TEST_F(DriverApi, DeletingADriverWhoseNameIsAPathRemovesNoFiles) {
  const std::filesystem::path elsewhere = Folder("elsewhere");
  WriteFile(elsewhere / "model.ppd", "ppd");
  // Two ways out of the drivers folder if the name were simply joined to it: an absolute path
  // replaces the folder altogether, and ".." climbs above it.
  for (const std::string& name : {elsewhere.string(), "../tests/" + elsewhere.filename().string()}) {
    SCOPED_TRACE(name);
    std::u16string nameCopy = Wide(name), file = Wide((elsewhere / "model.ppd").string());
    DRIVER_INFO_3W info{};
    info.pName = nameCopy.data();
    info.pDataFile = file.data();
    info.pDriverPath = file.data();
    info.pConfigFile = file.data();
    // Such a name is accepted, and the deletion below succeeds as well: what is held back is the
    // removal of files, not the call.
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
    ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, nameCopy.data(), DPD_DELETE_ALL_FILES, 0)) << GetLastError();
    // The second name lists the same file, so it has to outlast both rounds.
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "model.ppd"));
  }
}

TEST_F(DriverApi, TheDriverDirectoryAnswersInTheBufferProtocol) {
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  const std::string expected = (qvx::base::StateRoot() / "drivers").string();
  // The size is in bytes and includes the terminator: a path of 20 characters needs (20 + 1) * 2 =
  // 42.
  EXPECT_EQ(needed, (Wide(expected).size() + 1) * sizeof(WCHAR));
  // 520 bytes are 260 characters. The call is given the number of bytes, and a buffer larger than
  // needed is fine.
  std::vector<WCHAR> buffer(520 / sizeof(WCHAR));
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer.data()), 520, &needed));
  EXPECT_EQ(Narrow(buffer.data()), expected);
  // The folder must exist on disk, not just be named, since a driver's files are to be put below
  // it.
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST_F(DriverApi, PrintProcessorsAreAddedListedAndDeletedByName) {
  std::u16string name = Name("Proc"), upper = Name("PROC"), path = u"/lib/proc.so";
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, path.data(), name.data())) << GetLastError();
  SetLastError(0);
  // The second name differs in case alone, yet counts as the one already installed.
  EXPECT_FALSE(AddPrintProcessorW(nullptr, nullptr, path.data(), upper.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED));

  DWORD returned = 0;
  InfoBuffer buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
    return EnumPrintProcessorsW(nullptr, nullptr, 1, data, size, needed, &returned);
  });
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < returned; ++i) names.push_back(WideOrEmpty(buffer.as<PRINTPROCESSOR_INFO_1W>()[i].pName));
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());

  // Deletes by the other spelling. That the original spelling is then unknown shows that both
  // meant a single entry.
  ASSERT_TRUE(DeletePrintProcessorW(nullptr, nullptr, upper.data()));
  SetLastError(0);
  EXPECT_FALSE(DeletePrintProcessorW(nullptr, nullptr, name.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTPROCESSOR));
}

}  // namespace
}  // namespace spooler_test
