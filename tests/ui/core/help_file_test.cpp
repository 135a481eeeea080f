// FindHelpFile over the dependent files of real drivers in the spooler: the first entry naming a
// compiled or classic help file, by a case-sensitive test, with the size protocol of the sheets.
#include <gtest/gtest.h>

#include <winspool.h>

#include <string>
#include <vector>

#include "help_file.h"
#include "installed_printer.h"

namespace {

// A driver with these dependent files and a printer using it; removed again at the end.
class DriverWithFiles {
 public:
  // Registers the driver first, since the printer names it. The dependent files go in as one
  // block, each name ended by a null and the list by one more: two files a and b become a, null,
  // b, null, null.
  explicit DriverWithFiles(const std::vector<std::u16string>& files) {
    std::u16string dependent;
    for (const std::u16string& file : files) dependent += file + u'\0';
    dependent += u'\0';
    std::u16string module = u"/drivers/x.so", port = u"file:/dev/null";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driverName_.data();
    driver.pDriverPath = driver.pDataFile = driver.pConfigFile = module.data();
    driver.pDependentFiles = dependent.data();
    EXPECT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), 0));
    PRINTER_INFO_2W info{};
    info.pPrinterName = printerName_.data();
    info.pDriverName = driverName_.data();
    info.pPortName = port.data();
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(nullptr, printer_);
  }
  // The printer goes before the driver, because a driver still used by a printer cannot be
  // deleted.
  ~DriverWithFiles() {
    if (printer_ != nullptr) {
      DeletePrinter(printer_);
      ClosePrinter(printer_);
    }
    DeletePrinterDriverExW(nullptr, nullptr, driverName_.data(), 0, 0);
  }
  // The handle stays owned by this object and must not be closed by the test.
  HANDLE printer() const { return printer_; }

 private:
  // The names are fixed, so one object has to be gone before the next is made; the loop's scope
  // below sees to that.
  std::u16string driverName_ = u"Help Driver", printerName_ = u"Help Printer";
  HANDLE printer_ = nullptr;
};

TEST(FindHelpFile, FirstEntryNamingHelpWins) {
  // List order decides, not file type: in the first case old.hlp stands before new.chm and wins.
  // GUIDE.CHM finds nothing, because the extension is compared with its case.
  const struct {
    std::vector<std::u16string> files;
    const char16_t* found;  // null: none
  } cases[] = {
      {{u"/d/fonts.pfm", u"/d/old.hlp", u"/d/new.chm"}, u"/d/old.hlp"},
      {{u"/d/panelkit.so", u"/d/guide.chm"}, u"/d/guide.chm"},
      {{u"/d/GUIDE.CHM", u"/d/plugins.ini"}, nullptr},
      {{u"/d/panelkit.so"}, nullptr},
  };
  for (const auto& c : cases) {
    DriverWithFiles driver(c.files);
    SCOPED_TRACE(psdriver_test::Narrow(c.files.front()));
    // A starting value that fits none of the paths, so the size check proves that the call wrote
    // it.
    DWORD needed = 12345;
    // The sizing call itself returns true when a help file exists, unlike the usual Win32 pattern
    // of failing with a size.
    const bool sized = panelkit::FindHelpFile(driver.printer(), nullptr, 0, &needed);
    ASSERT_EQ(c.found != nullptr, sized);
    if (c.found == nullptr) continue;
    const std::u16string expected = c.found;
    // The size is in bytes and includes the terminator: "/d/old.hlp" has 10 characters, so (10 +
    // 1) * 2 = 22.
    EXPECT_EQ((expected.size() + 1) * sizeof(WCHAR), needed);
    std::vector<WCHAR> path(needed / sizeof(WCHAR));
    ASSERT_TRUE(panelkit::FindHelpFile(driver.printer(), path.data(), needed, &needed));
    EXPECT_EQ(expected, std::u16string(path.data()));
    // A buffer too small for the path is not written past its end.
    std::vector<WCHAR> small(2, u'x');
    // Room for two characters, 4 bytes, is too little for any path here; the call must fail and
    // leave even the first character as it was.
    EXPECT_FALSE(panelkit::FindHelpFile(driver.printer(), small.data(), sizeof(WCHAR) * 2, &needed));
    EXPECT_EQ(u'x', small[0]);
  }
}

// Both the printer handle and the size pointer are required, even when only the size is asked for.
TEST(FindHelpFile, RefusesMissingArguments) {
  DWORD needed = 0;
  EXPECT_FALSE(panelkit::FindHelpFile(nullptr, nullptr, 0, &needed));
  DriverWithFiles driver({u"/d/guide.chm"});
  EXPECT_FALSE(panelkit::FindHelpFile(driver.printer(), nullptr, 0, nullptr));
}

TEST(FindHelpFile, AnInstalledDriverShipsItsHelp) {
  // The help file is optional in a build, so its absence beside the module skips the test rather
  // than failing it.
  if (!std::filesystem::exists(std::filesystem::path(PANELKIT_PATH).parent_path() / "panelkit.chm"))
    GTEST_SKIP() << "the build has no help file (chmcmd missing)";
  psdriver_test::InstalledPrinter installed = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
  DWORD needed = 0;
  ASSERT_TRUE(panelkit::FindHelpFile(installed.handle, nullptr, 0, &needed));
  std::vector<WCHAR> path(needed / sizeof(WCHAR));
  ASSERT_TRUE(panelkit::FindHelpFile(installed.handle, path.data(), needed, &needed));
  const std::filesystem::path help = psdriver_test::Narrow(path.data());
  EXPECT_EQ("panelkit.chm", help.filename());
  // The path comes from the spooler's record of the driver, so this checks that the installation
  // really put the file there.
  EXPECT_TRUE(std::filesystem::is_regular_file(help)) << help;
}

}  // namespace
