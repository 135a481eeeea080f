// Printer and driver events: the print processor name, the default watermarks, the first-use copy
// and the removal of every user's settings.
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <winddiui.h>

#include <algorithm>
#include <cstring>

#include "installed_printer.h"
#include "printer_events.h"
#include "registry/current_user.h"
#include "watermark_store.h"

namespace {

using psdriver_test::Narrow;
using psdriver_test::Wide;

TEST(PrintProcessorName, DerivedFromTheDescriptionFileName) {
  struct Case {
    const char16_t* path;
    const char16_t* expected;  // none: no name
  };
  // A name needs a path separator of either kind, a stem that is not empty and the full extension.
  // The stem's last character gives way to C: model becomes modeC. The stem ends at the first dot,
  // so a.b.ppd leaves just a, and replacing that single character yields C.
  for (const Case& c : {Case{u"C:\\drivers\\model.ppd", u"modeC"}, Case{u"/qvx/drivers/Q/quorvex-demo.ppd", u"quorvex-demC"},
                        Case{u"\\a.b.ppd", u"C"}, Case{u"dir\\model", nullptr}, Case{u"dir\\.ppd", nullptr},
                        Case{u"dir\\model.ppd", u"modeC"}, Case{u"dir\\model.pp", nullptr}, Case{u"dir\\model.p", nullptr},
                        Case{u"model.ppd", nullptr}, Case{u"dir\\", nullptr}, Case{u"", nullptr}}) {
    SCOPED_TRACE(Narrow(c.path));
    const auto name = panelkit::PrintProcessorName(c.path);
    if (c.expected == nullptr) {
      EXPECT_FALSE(name);
    } else {
      EXPECT_EQ(name, std::u16string(c.expected));
    }
  }
  // Null is tried outside the table because the loop hands each path to Narrow for its trace.
  EXPECT_FALSE(panelkit::PrintProcessorName(nullptr));
}

// Returns null when the key cannot be opened for reading. Otherwise the caller owns the handle and
// must close it with RegCloseKey.
HKEY OpenKey(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// Closes the handle it opened, so a check leaves no open handle behind on a key that a test
// deletes later.
bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = OpenKey(root, path);
  if (key != nullptr) RegCloseKey(key);
  return key != nullptr;
}

// Installs a printer for each test, so the installation's effects, such as the seeded watermarks,
// are in place before a test body starts. driverKey_ is relative to a user's root: the tests use
// it under HKEY_CURRENT_USER, and behind a user's name under HKEY_USERS.
class DriverEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(printer_.handle, nullptr);
    driverKey_ = u"Software\\Quorvex\\PSPlugIn\\" + printer_.driverName;
  }
  // As the spooler sends it, through the core driver into the installed Panelkit module.
  void DriverEvent(DWORD event, DWORD level) {
    // The DRIVER_INFO structures hold pointers to writable text, so the strings are local copies
    // that live until the call returns.
    std::u16string name = printer_.driverName;
    std::u16string data = Wide(printer_.dataFile.string());
    DRIVER_INFO_1W info1{name.data()};
    DRIVER_INFO_2W info2{};
    info2.pName = name.data();
    info2.pDataFile = data.data();
    // level tells the receiver which structure the bytes are. Level 1 carries the driver's name
    // alone, level 2 also the path of its data file.
    EXPECT_TRUE(DrvDriverEvent(event, level, level == 1 ? reinterpret_cast<LPBYTE>(&info1)
                                                        : reinterpret_cast<LPBYTE>(&info2), 0));
  }
  psdriver_test::InstalledPrinter printer_;
  std::u16string driverKey_;
};

// No event is sent before the first reads, so the four watermarks must come from the installation
// in SetUp.
TEST_F(DriverEventsTest, InstallationSeedsTheDefaultUsersWatermarks) {
  // While this object lives, HKEY_CURRENT_USER stands for the .DEFAULT user's branch, and so do
  // the reads through panelkit.
  qvx::registry::ScopedCurrentUser spooler(".DEFAULT");
  struct Expected {
    const char16_t* name;
    const char16_t* text;
    double angle;
    COLORREF color;
    LONG fontSize;
    DWORD position;
    BOOL dynamicText;
  };
  // The two dynamic watermarks are stored with their variables unexpanded, as in %Username%, and
  // are marked by dynamicText.
  for (const Expected& e : {Expected{u"Draft", u"DRAFT", 45.0, 0x00CDCDCD, 72, 0, FALSE},
                            Expected{u"Confidential", u"CONFIDENTIAL", 45.0, 0x00CDCDCD, 72, 0, FALSE},
                            Expected{u"Username", u"User:  %Username%", 0.0, 0, 8, 2, TRUE},
                            Expected{u"Date and Time", u"%Time% %DateLong%", 0.0, 0, 8, 7, TRUE}}) {
    SCOPED_TRACE(Narrow(e.name));
    WatermarkSpec read;
    ASSERT_TRUE(panelkit::ReadWatermark(printer_.handle, e.name, &read));
    EXPECT_EQ(std::u16string(read.text), e.text);
    EXPECT_EQ(std::u16string(read.fontFace), u"Arial");
    EXPECT_EQ(read.angle, e.angle);
    EXPECT_EQ(read.color, e.color);
    EXPECT_EQ(read.fontSize, e.fontSize);
    EXPECT_EQ(read.position, e.position);
    EXPECT_EQ(read.dynamicText, e.dynamicText);
    EXPECT_EQ(read.intensity, 100);
    EXPECT_EQ(read.unitsInches, 1);
    // Nothing of the seeding process's memory is stored: behind the name's terminator, zeros.
    const auto* bytes = reinterpret_cast<const BYTE*>(read.name);
    // The size in bytes of the name and its terminator: for Draft that is (5 + 1) * 2 = 12. Every
    // byte from there to the end of the field must be zero.
    const size_t used = (std::char_traits<char16_t>::length(read.name) + 1) * sizeof(WCHAR);
    EXPECT_TRUE(std::all_of(bytes + used, bytes + sizeof(read.name), [](BYTE b) { return b == 0; }));
  }
  // Seeding again leaves the four once each, and never touches the counter.
  DriverEvent(DRIVER_EVENT_INITIALIZE, 2);
  EXPECT_EQ(panelkit::CountWatermarks(printer_.handle), 4u);
  HKEY key = OpenKey(HKEY_CURRENT_USER, driverKey_);
  ASSERT_NE(key, nullptr);
  // The query asks for no data and only tests for the value, which must be missing although four
  // watermarks exist.
  EXPECT_NE(RegQueryValueExW(key, u"NumberOfWaterMarks", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(DriverEventsTest, FirstUseCopyRunsOncePerUser) {
  // The outer scope is a new user, the inner one .DEFAULT. When the inner one ends,
  // HKEY_CURRENT_USER is the new user again, and that is the target of the copy.
  qvx::registry::ScopedCurrentUser user("first-" + psdriver_test::TestSuffix());
  {
    qvx::registry::ScopedCurrentUser spooler(".DEFAULT");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, driverKey_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The values differ in type and length, so a copy that handled only one type, or used too
    // small a buffer, would be noticed below.
    const DWORD number = 42;
    const std::vector<BYTE> blob(200, 0xAB);
    const std::u16string text = u"Jane";
    RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), 200);
    // Ten bytes are the four characters of Jane and the terminator, two bytes each. REG_SZ data is
    // stored with its terminator counted.
    RegSetValueExW(key, u"LastUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), 10);
    RegCloseKey(key);
  }
  EXPECT_TRUE(panelkit::CopyDefaultUserSettings(printer_.handle));
  struct Value {
    const char16_t* name;
    DWORD type;
    DWORD size;
  };
  HKEY key = OpenKey(HKEY_CURRENT_USER, driverKey_);
  ASSERT_NE(key, nullptr);
  for (const Value& v : {Value{u"Number", REG_DWORD, 4}, Value{u"Blob", REG_BINARY, 200},
                         Value{u"LastUserName", REG_SZ, 10}}) {
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer the query returns just the type and the size, which are what this loop
    // compares.
    EXPECT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << Narrow(v.name);
    EXPECT_EQ(type, v.type);
    EXPECT_EQ(size, v.size);
  }
  RegCloseKey(key);
  EXPECT_EQ(panelkit::CountWatermarks(printer_.handle), 4u);
  // The counter is not among the values seeded for .DEFAULT, yet the new user must read 4 after
  // the copy, the number of watermarks that came along.
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer_.handle), 4u);
  // The user has the settings by now, so a second call must report that it copied nothing.
  EXPECT_FALSE(panelkit::CopyDefaultUserSettings(printer_.handle));
}

TEST_F(DriverEventsTest, NoDefaultUserKeyCreatesNothing) {
  qvx::registry::ScopedCurrentUser user("nodefault-" + psdriver_test::TestSuffix());
  {
    qvx::registry::ScopedCurrentUser spooler(".DEFAULT");
    HKEY root = nullptr;
    // A null subkey opens the root of the current user's branch, here .DEFAULT, and gives a handle
    // to delete from.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_WRITE, &root), ERROR_SUCCESS);
    // The installation created this key with watermarks in it. SHDeleteKeyW removes a key together
    // with its subkeys.
    SHDeleteKeyW(root, driverKey_.c_str());
    RegCloseKey(root);
  }
  EXPECT_FALSE(panelkit::CopyDefaultUserSettings(printer_.handle));
  // A copy without a source must not leave an empty key behind, which could be mistaken for
  // settings already copied.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, driverKey_));
}

TEST_F(DriverEventsTest, DeleteRemovesEveryUsersKeyAndEmptyParents) {
  const std::string suffix = psdriver_test::TestSuffix();
  const std::vector<std::string> users = {"alice-" + suffix, "bob-" + suffix, "carol-" + suffix};
  // Saving one watermark under each name creates the driver's key in that user's branch, so the
  // deletion has three users to go through.
  for (const std::string& name : users) {
    qvx::registry::ScopedCurrentUser user(name);
    WatermarkSpec watermark{};
    // copy writes the four characters without a terminator. The zeroed structure supplies it.
    std::u16string(u"Mine").copy(watermark.name, 4);
    ASSERT_TRUE(panelkit::SaveWatermark(printer_.handle, &watermark));
  }
  // bob keeps settings of another driver, so his parents stay; the current user has only this one.
  {
    qvx::registry::ScopedCurrentUser user(users[1]);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quorvex\\PSPlugIn\\Other", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    RegCloseKey(key);
  }
  // The event is sent as the first user, so the deletion is tested both for the current user and
  // for others reached through HKEY_USERS.
  qvx::registry::ScopedCurrentUser current(users[0]);
  DriverEvent(DRIVER_EVENT_DELETE, 1);
  // This user had settings of this driver alone, so the emptied parent keys must go too, up to and
  // including Quorvex.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Quorvex"));
  for (const std::string& name : users)
    EXPECT_FALSE(KeyExists(HKEY_USERS, Wide(name) + u"\\" + driverKey_)) << name;
  EXPECT_TRUE(KeyExists(HKEY_USERS, Wide(users[1]) + u"\\Software\\Quorvex\\PSPlugIn\\Other"));
  // The default user's key is not touched by the enumeration.
  EXPECT_TRUE(KeyExists(HKEY_USERS, u".DEFAULT\\" + driverKey_));
}

TEST_F(DriverEventsTest, PrinterInitialisationAssignsTheDerivedPrintProcessor) {
  // The first two calls have nothing to assign, the one being a delete event and the other naming
  // an unknown printer, and both return S_OK. Only the initialization of the installed printer
  // returns S_FALSE.
  EXPECT_EQ(panelkit::HandlePrinterEvent(printer_.printerName.c_str(), PRINTER_EVENT_DELETE), S_OK);
  EXPECT_EQ(panelkit::HandlePrinterEvent(u"No such printer", PRINTER_EVENT_INITIALIZE), S_OK);
  EXPECT_EQ(panelkit::HandlePrinterEvent(printer_.printerName.c_str(), PRINTER_EVENT_INITIALIZE), S_FALSE);
  DWORD needed = 0;
  // This first call has no buffer and is expected to fail. It serves to learn the size needed.
  GetPrinterW(printer_.handle, 2, nullptr, 0, &needed);
  // PRINTER_INFO_2W holds pointers, so the buffer is made of 8-byte elements to be aligned for
  // them. The extra element covers the remainder: 100 bytes take 100 / 8 + 1 = 13 elements, or 104
  // bytes.
  std::vector<uint64_t> block(needed / 8 + 1);
  ASSERT_TRUE(GetPrinterW(printer_.handle, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed));
  const auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
  ASSERT_NE(info->pPrintProcessor, nullptr);
  // The name follows from the description file: quorvex-demo.ppd loses its extension, and its last
  // letter becomes C.
  EXPECT_EQ(std::u16string(info->pPrintProcessor), u"quorvex-demC");
}

}  // namespace
