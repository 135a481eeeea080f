// Full device modes through DocumentPropertiesW on a printer with the real Panelkit plug-in.
#include <gtest/gtest.h>
#include <winreg.h>

#include <cstring>

#include "installed_printer.h"
#include "plugin_devmode.h"
#include "psdriver/devmode_build.h"
#include "psdriver/devmode_layout.h"
#include "registry/current_user.h"

namespace {

using namespace qvx::psdriver;
using psdriver_test::InstallPrinter;
using psdriver_test::InstalledPrinter;

// The plug-in section is the one after the core part: 7,648 bytes of Panelkit's record.
constexpr size_t kExpectedSize = AlignSection(sizeof(DEVMODEW) + sizeof(CoreDevmode)) + DEVMODE_SIZE;

// Asks for the size with mode 0 and no buffers, then fills a buffer of that size. DM_IN_BUFFER is
// added only when there is an input to merge; without one the result comes from the stored or
// default settings alone. The checks are EXPECTs because a fatal assertion cannot be used in a
// function that returns a value.
DevmodeBuffer Preferences(HANDLE printer, const DEVMODEW* input = nullptr) {
  const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(size, static_cast<LONG>(kExpectedSize));
  DevmodeBuffer buffer(static_cast<size_t>(size));
  const DWORD mode = DM_OUT_BUFFER | (input != nullptr ? DM_IN_BUFFER : 0);
  // The parameter is not const, hence the cast. Success is 1, the value of IDOK.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, buffer.get(), const_cast<DEVMODEW*>(input), mode), 1);
  return buffer;
}

// Returns a pointer into the buffer, so it is valid only while devmode lives, and writing through
// it edits that device mode. Any number of sections other than one gives null.
PluginDevmode* PluginPart(const DevmodeBuffer& devmode) {
  const auto sections = PluginSections(devmode.get());
  return sections.size() == 1 ? reinterpret_cast<PluginDevmode*>(sections[0].header) : nullptr;
}

class DocumentPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printer_ = InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    // A fatal failure in SetUp keeps the test body from running with a null printer handle.
    ASSERT_NE(printer_.handle, nullptr);
  }
  InstalledPrinter printer_;
};

TEST_F(DocumentPropertiesTest, DefaultsHoldEveryPartInSyncWithTheDescription) {
  const DevmodeBuffer devmode = Preferences(printer_.handle);
  const DEVMODEW* dm = devmode.get();
  EXPECT_EQ(dm->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(DevmodeTotalSize(dm), kExpectedSize);
  // The field has room for CCHDEVICENAME characters including the terminator, so a longer printer
  // name is cut to 31.
  EXPECT_EQ(std::u16string(dm->dmDeviceName), printer_.printerName.substr(0, CCHDEVICENAME - 1));
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(std::u16string(dm->dmFormName), u"Letter");
  EXPECT_EQ(dm->dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(dm->dmPrintQuality, 600);
  EXPECT_EQ(dm->dmColor, DMCOLOR_COLOR);
  const CoreDevmode* core = CorePart(dm);
  ASSERT_NE(core, nullptr);
  EXPECT_STREQ(SelectedOption(*core, "FaxCard"), "True");
  EXPECT_STREQ(SelectedOption(*core, "%PagePerSheet"), "1");
  const PluginDevmode* plugin = PluginPart(devmode);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->dwSignature, DEVMODE_SIGNATURE);
  EXPECT_EQ(plugin->dwSize, DEVMODE_SIZE);
  // The core part's size need not be a multiple of 8; AlignSection rounds the offset up so that
  // the plug-in can use its record in place.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(plugin) % 8, 0u);
}

TEST_F(DocumentPropertiesTest, InputPublicFieldsSelectTheirFeatures) {
  DevmodeBuffer input = Preferences(printer_.handle);
  DEVMODEW* in = input.get();
  // Only the fields named here count as the caller's wishes. Output order is not among them, so
  // the selection set below for OutputOrder must survive the merge, while Legal gives way to A4.
  in->dmFields = DM_PAPERSIZE | DM_DUPLEX | DM_COLOR | DM_COPIES;
  in->dmPaperSize = DMPAPER_A4;
  in->dmDuplex = DMDUP_VERTICAL;
  in->dmColor = DMCOLOR_MONOCHROME;
  in->dmCopies = 3;
  // The input's own selections say otherwise; the public fields it names win.
  SetSelectedOption(*CorePart(in), "PageSize", "Legal");
  SetSelectedOption(*CorePart(in), "OutputOrder", "Reverse");

  const DevmodeBuffer merged = Preferences(printer_.handle, in);
  const CoreDevmode* core = CorePart(merged.get());
  EXPECT_STREQ(SelectedOption(*core, "PageSize"), "A4");
  EXPECT_STREQ(SelectedOption(*core, "Duplex"), "DuplexNoTumble");
  EXPECT_STREQ(SelectedOption(*core, "ColorModel"), "Gray");
  EXPECT_STREQ(SelectedOption(*core, "OutputOrder"), "Reverse");
  EXPECT_EQ(merged.get()->dmPaperSize, DMPAPER_A4);
  // In tenths of a millimetre, and just under A4's nominal 2100: a width of 595 whole points comes
  // to 595 * 254 / 72 = 2099.
  EXPECT_EQ(merged.get()->dmPaperWidth, 2099);
  EXPECT_EQ(merged.get()->dmCopies, 3);
}

TEST_F(DocumentPropertiesTest, PluginSectionIsMergedThroughThePlugin) {
  DevmodeBuffer input = Preferences(printer_.handle);
  PluginDevmode* in = PluginPart(input);
  ASSERT_NE(in, nullptr);
  // A value within the plug-in's range, which must come through the merge unchanged together with
  // the rotation.
  in->outputOption = static_cast<OutputOption>(4);
  in->rotate180 = TRUE;
  const DevmodeBuffer kept = Preferences(printer_.handle, input.get());
  EXPECT_EQ(PluginPart(kept)->outputOption, OutputOption::ConfidentialPrint);
  EXPECT_EQ(PluginPart(kept)->rotate180, TRUE);

  // in still points into input, so the same device mode goes through again with one field changed.
  // The value 9 is out of range, and the merge replaces it with Printer instead of failing.
  in->outputOption = static_cast<OutputOption>(9);
  const DevmodeBuffer validated = Preferences(printer_.handle, input.get());
  EXPECT_EQ(PluginPart(validated)->outputOption, OutputOption::Printer);
}

TEST_F(DocumentPropertiesTest, StoredUserPreferencesAreTheStartingPoint) {
  DevmodeBuffer stored = Preferences(printer_.handle);
  // An edit of the selections is mirrored into the public part, whose named fields win a merge.
  SetSelectedOption(*CorePart(stored.get()), "Resolution", "1200dpi");
  SyncPublicFromCore(*stored.get(), *PpdModel::Open(printer_.dataFile), *CorePart(stored.get()));
  // The record holds only a pointer to the device mode, so stored has to stay alive until
  // SetPrinterW returns.
  PRINTER_INFO_9W info{stored.get()};
  ASSERT_TRUE(SetPrinterW(printer_.handle, 9, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  // No input is passed, so 1200dpi can come only from the preferences just stored; the
  // description's default is 600.
  const DevmodeBuffer preferences = Preferences(printer_.handle);
  EXPECT_STREQ(SelectedOption(*CorePart(preferences.get()), "Resolution"), "1200dpi");
  EXPECT_EQ(preferences.get()->dmPrintQuality, 1200);
}

TEST_F(DocumentPropertiesTest, ForeignAndTruncatedInputKeepsTheDefaults) {
  DevmodeBuffer input = Preferences(printer_.handle);
  // Spoils only the plug-in section's signature. Its rotation must be dropped, while the core part
  // in front of it is still read and keeps Reverse.
  PluginPart(input)->dwSignature = 0x12345678;
  PluginPart(input)->rotate180 = TRUE;
  SetSelectedOption(*CorePart(input.get()), "OutputOrder", "Reverse");
  const DevmodeBuffer foreignSection = Preferences(printer_.handle, input.get());
  EXPECT_EQ(PluginPart(foreignSection)->rotate180, FALSE);
  EXPECT_STREQ(SelectedOption(*CorePart(foreignSection.get()), "OutputOrder"), "Reverse");

  // Another driver's private part: neither its selections nor what follows them are read.
  CorePart(input.get())->dwSignature = 0x12345678;
  const DevmodeBuffer foreignCore = Preferences(printer_.handle, input.get());
  EXPECT_STREQ(SelectedOption(*CorePart(foreignCore.get()), "OutputOrder"), "Normal");

  // An older, shorter public part with nothing behind it: only the fields inside it count.
  DEVMODEW old{};
  // The public part ends just before dmDuplex. DM_DUPLEX is set and the field holds a value, but
  // it lies beyond dmSize and must be ignored, so Duplex stays None; dmPaperSize lies inside and
  // selects A5.
  old.dmSize = offsetof(DEVMODEW, dmDuplex);
  old.dmFields = DM_PAPERSIZE | DM_DUPLEX;
  old.dmPaperSize = DMPAPER_A5;
  old.dmDuplex = DMDUP_HORIZONTAL;
  const DevmodeBuffer fromOld = Preferences(printer_.handle, &old);
  EXPECT_STREQ(SelectedOption(*CorePart(fromOld.get()), "PageSize"), "A5");
  EXPECT_STREQ(SelectedOption(*CorePart(fromOld.get()), "Duplex"), "None");
}

TEST_F(DocumentPropertiesTest, RefusedCalls) {
  DEVMODEW out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, nullptr, &out, nullptr, DM_OUT_BUFFER), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The handle is valid this time, but output is requested with nowhere to put it, which gives a
  // different error from the bad handle above.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_.handle, nullptr, nullptr, nullptr, DM_OUT_BUFFER), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The plug-in's devmode call runs the first-use copy: a new user sees the default watermarks the
// driver's installation wrote for the default user.
TEST_F(DocumentPropertiesTest, FirstDevmodeCallGivesANewUserTheDefaultWatermarks) {
  const std::u16string path = u"Software\\Quorvex\\PSPlugIn\\" + printer_.driverName + u"\\Watermarks";
  // The name includes the test's suffix and must belong to a user without settings, or the copy
  // made on first use would not be seen.
  qvx::registry::ScopedCurrentUser user("newcomer-" + psdriver_test::TestSuffix());
  HKEY key = nullptr;
  // The key has to be absent beforehand; otherwise finding it later would not show that the
  // devmode call created it.
  ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Called for its side effect on the registry; the returned device mode is not needed.
  Preferences(printer_.handle);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // Counts the values under the key, which checks that the defaults were copied and not just an
  // empty key created.
  EXPECT_EQ(values, 4u);
  RegCloseKey(key);
}

}  // namespace
