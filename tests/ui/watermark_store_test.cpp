// The watermark store on the real registry, for a real printer's driver, as a user of its own.
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winuser.h>

#include <cstring>
#include <string>
#include <vector>

#include "devmode_defaults.h"
#include "installed_printer.h"
#include "registry/current_user.h"
#include "watermark_list.h"
#include "watermark_store.h"

namespace {

using psdriver_test::InstalledPrinter;
using psdriver_test::InstallPrinter;

// Starts from the defaults and zeroes the whole name, because the copy writes no terminator of its
// own. A name over 127 characters is silently cut here, so a test of an overlong name has to fill
// the array itself.
WatermarkSpec Named(const std::u16string& name, LONG fontSize = 40) {
  WatermarkSpec watermark;
  SetWatermarkDefaults(&watermark);
  std::memset(watermark.name, 0, sizeof(watermark.name));
  name.copy(watermark.name, std::min<size_t>(name.size(), 127));
  watermark.fontSize = fontSize;
  return watermark;
}

bool Save(HANDLE printer, const WatermarkSpec& watermark) { return panelkit::SaveWatermark(printer, &watermark); }

class WatermarkStoreTest : public ::testing::Test {
 protected:
  // The members are built before this runs, so the test's own user is already in place when the
  // printer is installed. A failed assertion here keeps the test body from running with a null
  // handle.
  void SetUp() override {
    printer_ = InstallPrinter("quorvex-basic.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(printer_.handle, nullptr);
  }
  std::u16string DriverKey() const { return u"Software\\Quorvex\\PSPlugIn\\" + printer_.driverName; }
  // Lists the stored names straight from the registry, in enumeration order, without going through
  // the store under test. A key that cannot be opened gives the same empty list as a key without
  // values.
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (DriverKey() + u"\\Watermarks").c_str(), 0, KEY_READ, &key) != 0)
      return names;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
      // The length is both input and output: the call replaces the buffer size with the name's
      // length without terminator, so it has to be set again for each value.
      DWORD length = 256;
      if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
  }
  // Writes a value past the store, creating the key if needed, so that a test can plant sizes Save
  // would not produce. The assertion returns from this helper only; the calling test goes on.
  void SetRaw(const std::u16string& name, const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (DriverKey() + u"\\Watermarks").c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }

  InstalledPrinter printer_;
  // Declared after the printer, so it is built after it and destroyed before it.
  qvx::registry::ScopedCurrentUser user_{"store-" + psdriver_test::TestSuffix()};
};

TEST_F(WatermarkStoreTest, SaveReplaceAndDeleteKeepTheCounter) {
  HANDLE printer = printer_.handle;
  EXPECT_EQ(panelkit::CountWatermarks(printer), 0u);
  // The sizes 10, 20 and 30 tell the three saves apart: reading 30 back under yet another spelling
  // shows that the last one replaced the others while the counter stayed at 1.
  EXPECT_TRUE(Save(printer, Named(u"Draft", 10)));
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer), 1u);
  EXPECT_TRUE(Save(printer, Named(u"Draft", 20)));
  EXPECT_TRUE(Save(printer, Named(u"DRAFT", 30)));  // the same entry
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer), 1u);
  EXPECT_EQ(panelkit::CountWatermarks(printer), 1u);
  WatermarkSpec read;
  ASSERT_TRUE(panelkit::ReadWatermark(printer, u"draft", &read));
  EXPECT_EQ(read.fontSize, 30);

  EXPECT_TRUE(Save(printer, Named(u"Second")));
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer), 2u);
  // Deleting a name that is not there must not count down: the counter stays at 2 and only the
  // real deletion brings it to 1.
  EXPECT_FALSE(panelkit::DeleteWatermark(printer, u"Missing"));
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer), 2u);
  EXPECT_TRUE(panelkit::DeleteWatermark(printer, u"SECOND"));
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer), 1u);
  EXPECT_FALSE(panelkit::WatermarkExists(printer, u"Second"));
}

TEST_F(WatermarkStoreTest, StoredSizesDecideWhatIsRead) {
  const WatermarkSpec full = Named(u"Full", 55);
  const auto* bytes = reinterpret_cast<const BYTE*>(&full);
  struct Case {
    const char16_t* name;
    size_t size;
    bool found;
  };
  // 704 bytes is a whole record. A shorter one is accepted, while one byte too many or no bytes at
  // all is refused.
  for (const Case& c : {Case{u"Short", 600, true}, Case{u"Exact", 704, true}, Case{u"Long", 705, false},
                        Case{u"Empty", 0, false}}) {
    SCOPED_TRACE(psdriver_test::Narrow(c.name));
    // Copies no more than the record holds; the resize then supplies the one extra byte of the 705
    // case.
    std::vector<BYTE> value(bytes, bytes + std::min<size_t>(c.size, 704));
    value.resize(c.size, 0x5A);
    SetRaw(c.name, value);
    WatermarkSpec read;
    // A pattern in the output shows whether a refused read wrote to it.
    std::memset(&read, 0x11, sizeof(read));
    EXPECT_EQ(panelkit::ReadWatermark(printer_.handle, c.name, &read), c.found);
    WatermarkSpec defaults;
    SetWatermarkDefaults(&defaults);
    if (c.size == 600) {
      // The stored 600 bytes overlay the defaults, so the fields behind them keep default values
      // rather than the 0x11 pattern.
      EXPECT_EQ(std::memcmp(&read, bytes, 600), 0);
      EXPECT_EQ(read.fontSize, defaults.fontSize);  // offset 652: beyond the stored bytes
      EXPECT_EQ(read.dynamicText, defaults.dynamicText);
    } else if (c.found) {
      EXPECT_EQ(read.fontSize, 55);
    } else {
      EXPECT_EQ(reinterpret_cast<const BYTE*>(&read)[0], 0x11);  // untouched
    }
  }
}

TEST_F(WatermarkStoreTest, LongestNamesRoundTripAndLongerOnesAreRefused) {
  const std::u16string longest(127, u'w');
  EXPECT_TRUE(Save(printer_.handle, Named(longest)));
  EXPECT_EQ(Names(), std::vector<std::u16string>{longest});
  EXPECT_TRUE(panelkit::WatermarkExists(printer_.handle, longest.c_str()));
  WatermarkSpec unterminated = Named(u"x");
  // Fills every element, so no terminator is left in the array. The save must refuse it and leave
  // the count at the one entry saved before.
  std::fill(std::begin(unterminated.name), std::end(unterminated.name), u'y');
  EXPECT_FALSE(panelkit::SaveWatermark(printer_.handle, &unterminated));
  EXPECT_EQ(panelkit::CountWatermarks(printer_.handle), 1u);
}

TEST_F(WatermarkStoreTest, NoLibraryCountsZero) {
  EXPECT_EQ(panelkit::CountWatermarks(printer_.handle), 0u);
  EXPECT_FALSE(panelkit::DeleteWatermark(printer_.handle, u"Draft"));
  EXPECT_EQ(panelkit::ReadWatermarkCounter(printer_.handle), 0u);
}

// The list is appended to, never emptied, and its horizontal extent follows the longest name.
TEST_F(WatermarkStoreTest, FillWatermarkListAppendsTheLibraryInItsOrder) {
  const HWND list = CreateWindowExW(0, u"ListBox", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  const auto items = [list] {
    std::vector<std::u16string> texts;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[256] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  };
  EXPECT_FALSE(panelkit::FillWatermarkList(printer_.handle, list)) << "no library yet";
  EXPECT_TRUE(items().empty());

  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"(kept)"));
  // Saving and deleting one entry leaves a library that exists but is empty. Filling from it
  // succeeds and adds nothing, whereas a library that was never created makes the call return
  // false.
  ASSERT_TRUE(Save(printer_.handle, Named(u"Draft")));
  ASSERT_TRUE(panelkit::DeleteWatermark(printer_.handle, u"Draft"));
  EXPECT_TRUE(panelkit::FillWatermarkList(printer_.handle, list)) << "an empty library";
  EXPECT_EQ(std::vector<std::u16string>{u"(kept)"}, items());

  const std::u16string longest(127, u'w');
  for (const std::u16string& name : {std::u16string(u"Draft"), longest, std::u16string(u"Memo")})
    ASSERT_TRUE(Save(printer_.handle, Named(name)));
  EXPECT_TRUE(panelkit::FillWatermarkList(printer_.handle, list));
  std::vector<std::u16string> expected{u"(kept)"};
  // The expected order comes from the registry's enumeration, not from the order of the saves.
  for (const std::u16string& name : Names()) expected.push_back(name);
  EXPECT_EQ(expected, items());
  const LRESULT wide = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
  // The longest name has 127 characters, so the extent must equal the width computed for that
  // length.
  EXPECT_EQ(panelkit::WatermarkNameExtent(list, 127), wide);
  EXPECT_GT(wide, panelkit::WatermarkNameExtent(list, 5));
  EXPECT_GT(panelkit::WatermarkNameExtent(list, 5), 0);
  DestroyWindow(list);
}

// Several processes saving into one hive at once lose no watermark; the counter may be off, which
// nothing relies on.
TEST_F(WatermarkStoreTest, ConcurrentSaversFromSeveralProcesses) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      // Save stands first in the condition, so the remaining saves still run after one has failed.
      for (int i = 0; i < kEach; ++i)
        ok = Save(printer_.handle,
                                     Named(psdriver_test::Wide("p" + std::to_string(p) + "-" + std::to_string(i)))) &&
             ok;
      // Leaves without running destructors, so the child does not tear down the printer and user
      // that the parent still needs.
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The names differ by process and index, so 4 times 15 saves must leave 60 entries; a lost one
  // lowers the count.
  EXPECT_EQ(panelkit::CountWatermarks(printer_.handle), static_cast<DWORD>(kProcesses * kEach));
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kEach; ++i) {
      WatermarkSpec read;
      const std::u16string name = psdriver_test::Wide("p" + std::to_string(p) + "-" + std::to_string(i));
      ASSERT_TRUE(panelkit::ReadWatermark(printer_.handle, name.c_str(), &read));
      EXPECT_EQ(std::u16string(read.name), name);
    }
}

// A process killed in the middle of a save loop leaves every value whole: each is either there
// with all 704 bytes or not there.
TEST_F(WatermarkStoreTest, ProcessKilledWhileSaving) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves this loop only by being killed. Its 50 names come round again, so the kill
    // may hit the creation of a value or the overwriting of one.
    for (int i = 0;; ++i) Save(printer_.handle, Named(psdriver_test::Wide("k" + std::to_string(i % 50))));
  }
  // Killed once it has saved for a while, however slowly it started (sanitizer builds, a busy
  // machine): some values must be there to be checked.
  for (int waited = 0; Names().empty() && waited < 10000; waited += 10) usleep(10 * 1000);
  usleep(100 * 1000);
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is gone, so nothing is still writing while the values are checked.
  waitpid(child, &status, 0);
  const std::vector<std::u16string> names = Names();
  EXPECT_FALSE(names.empty());
  for (const std::u16string& name : names) {
    // A shortened value would still be read, with defaults filling the rest, so success alone
    // proves little; name and font size are compared as well.
    WatermarkSpec read;
    ASSERT_TRUE(panelkit::ReadWatermark(printer_.handle, name.c_str(), &read));
    EXPECT_EQ(std::u16string(read.name), name);
    EXPECT_EQ(read.fontSize, 40);
  }
  // A save must still work after the kill, so the dead process may leave nothing behind that
  // blocks later writers.
  EXPECT_TRUE(Save(printer_.handle, Named(u"after")));
}

}  // namespace
