// Driver and printer events reach the driver's UI module, run with the default user's hive as
// HKEY_CURRENT_USER, and may call back into the spooler.
#include <cstdlib>

#include "spooler_fixture.h"
#include "winreg.h"

namespace spooler_test {
namespace {

class Events : public SpoolerTest {
 protected:
  void SetUp() override { setenv("QVX_USER", "eventuser", 1); }
  void TearDown() override {
    SpoolerTest::TearDown();
    unsetenv("QVX_USER");
  }
};

// What the probe recorded under `value` in the hive below HKEY_USERS; empty when nothing.
std::u16string Recorded(const std::u16string& hive, const std::u16string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_USERS, (hive + u"\\Software\\SpoolerProbe").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  std::vector<WCHAR> text(2048, u'\0');
  DWORD size = DWORD(text.size() * sizeof(WCHAR) - sizeof(WCHAR));
  const LONG read = RegQueryValueExW(key, value.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(text.data()), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? std::u16string(text.data()) : std::u16string();
}

TEST_F(Events, InstallingAndDeletingADriverTellItsUiModuleAsTheDefaultUser) {
  const std::u16string driver = InstallDriver("Driver", EVENT_PROBE);
  const std::filesystem::path files = Folder("files-Driver");
  const std::u16string expected = driver + u"|" + Wide((files / "model.ppd").string()) + u"|" +
                                  Wide((files / "plugin.so").string()) + u";" + Wide((files / "plugins.ini").string()) +
                                  u";";
  EXPECT_EQ(Recorded(u".DEFAULT", u"DriverEvent1"), expected);
  EXPECT_EQ(Recorded(u"eventuser", u"DriverEvent1"), u"");

  std::u16string name = driver;
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, name.data(), 0, 0)) << GetLastError();
  EXPECT_EQ(Recorded(u".DEFAULT", u"DriverEvent2"), expected);
  EXPECT_EQ(Recorded(u"eventuser", u"DriverEvent2"), u"");
}

TEST_F(Events, AddingAPrinterInitialisesItThroughItsDriver) {
  HANDLE printer = AddPrinter(InstallDriver("Driver", EVENT_PROBE), u"file:/tmp/a.prn");
  EXPECT_EQ(Recorded(u".DEFAULT", u"PrinterEvent3"), Name("Printer"));
  // The probe set the print processor from inside the event.
  InfoBuffer buffer;
  EXPECT_EQ(WideOrEmpty(PrinterInfo2(printer, &buffer)->pPrintProcessor), u"ProbeProcessor");
  // The handle the event ran under is gone: the caller's HKEY_CURRENT_USER is its own again.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  HKEY mine = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"eventuser\\Software\\Mine", 0, KEY_READ, &mine), ERROR_SUCCESS);
  RegCloseKey(mine);
}

TEST_F(Events, ADriverWhoseUiModuleCannotBeLoadedStillInstalls) {
  const std::u16string driver = InstallDriver("Driver", "/nonexistent/ui.so");
  HANDLE printer = AddPrinter(driver, u"file:/tmp/a.prn");
  InfoBuffer buffer;
  EXPECT_EQ(WideOrEmpty(PrinterInfo2(printer, &buffer)->pDriverName), driver);
}

}  // namespace
}  // namespace spooler_test
