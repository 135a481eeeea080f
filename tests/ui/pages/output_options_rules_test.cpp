// The Output Options page's checks in their order, and what it remembers in the registry, byte for
// byte, for a real printer's driver.
#include <gtest/gtest.h>
#include <winreg.h>

#include <cstring>
#include <string>
#include <vector>

#include "installed_printer.h"
#include "output_options_registry.h"
#include "output_options_rules.h"
#include "panelkit_ids.h"

namespace {

using panelkit::CheckOutputEntries;
using panelkit::OutputEntries;

// An accepted case has 0 for both message and control, so the same pair of comparisons serves
// failures and successes.
struct CheckCase {
  const char* what;
  OutputEntries entries;
  UINT message;  // 0: accepted
  int control;
};

constexpr DWORD kConfidential = 4, kReserve = 5, kVerify = 7, kFax = 3, kPrinter = 0;

// The fax entries are filled in and their check is on, so a held job can fail only through its
// user name or PIN.
OutputEntries Held(DWORD option, const WCHAR* user, const WCHAR* pin) {
  return {option, user, pin, true, u"Ann", u"555", u"Desk", false, 0};
}
// User name and PIN stay empty, so an accepted fax shows that neither is checked for it. In the
// cases below, parts 8 counts as no part although it is not zero, while 4 counts as one.
OutputEntries Fax(const WCHAR* name, const WCHAR* number, const WCHAR* station, bool cover, DWORD parts,
                  bool checkFax = true) {
  return {kFax, u"", u"", checkFax, name, number, station, cover, parts};
}

TEST(OutputOptionsChecks, FirstFailingCheckGivesItsMessageAndControl) {
  // Where two entries are bad the order decides: an empty user name with the PIN 12 reports the
  // name. 0123 has four digits and passes the length check, then fails on its 0, which lies
  // outside 1-6.
  const CheckCase cases[] = {
      {"three-digit PIN", Held(kConfidential, u"alice", u"123"), IDS_ERROR_PIN_LENGTH, IDC_HOLD_PIN},
      {"PIN with a 7", Held(kConfidential, u"alice", u"1237"), IDS_ERROR_PIN_CHARACTERS, IDC_HOLD_PIN},
      {"PIN with a 0", Held(kConfidential, u"alice", u"0123"), IDS_ERROR_PIN_CHARACTERS, IDC_HOLD_PIN},
      {"PIN of digits 1-6", Held(kConfidential, u"alice", u"1656"), 0, 0},
      {"user name is checked before the PIN", Held(kConfidential, u"", u"12"), IDS_ERROR_USER_NAME, IDC_HOLD_USER_NAME},
      {"user name of spaces", Held(kReserve, u"   ", u""), IDS_ERROR_USER_NAME, IDC_HOLD_USER_NAME},
      {"user name of a tab and a no-break space", Held(kReserve, u"\t\u00A0", u""), IDS_ERROR_USER_NAME,
       IDC_HOLD_USER_NAME},
      {"quotation mark", Held(kVerify, u"al\"ice", u""), IDS_ERROR_USER_NAME_QUOTE, IDC_HOLD_USER_NAME},
      {"Reserve Print does not check the PIN", Held(kReserve, u"alice", u"9"), 0, 0},
      {"Printer checks nothing", Held(kPrinter, u"", u""), 0, 0},
      {"blank recipient", Fax(u" ", u"", u"", false, 0), IDS_ERROR_RECIPIENT_NAME, IDC_FAX_RECIPIENT_NAME},
      {"blank number", Fax(u"Ann", u"", u"", false, 0), IDS_ERROR_RECIPIENT_FAX, IDC_FAX_RECIPIENT_FAX},
      {"blank station", Fax(u"Ann", u"555", u"", false, 0), IDS_ERROR_STATION, IDC_FAX_STATION},
      {"cover page of no parts", Fax(u"Ann", u"555", u"Desk", true, 8), IDS_ERROR_COVER_PARTS, IDC_FAX_STATION},
      {"cover page with comments", Fax(u"Ann", u"555", u"Desk", true, 4), 0, 0},
      {"no cover page, no parts", Fax(u"Ann", u"555", u"Desk", false, 0), 0, 0},
      {"fax entries unchecked without a fax card", Fax(u"", u"", u"", true, 0, false), 0, 0},
  };
  for (const CheckCase& c : cases) {
    const auto failure = CheckOutputEntries(c.entries);
    EXPECT_EQ(c.message, failure ? failure->message : 0u) << c.what;
    EXPECT_EQ(c.control, failure ? failure->control : 0) << c.what;
  }
}

class OutputOptionsRegistry : public testing::Test {
 protected:
  void SetUp() override {
    printer_ = psdriver_test::InstallPrinter("quorvex-basic.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(printer_.handle, nullptr);
  }
  // Has to be the same path the registry functions under test use, as Raw and SetRaw go to the key
  // directly. The driver's name in it keeps the values of different drivers apart.
  std::u16string DriverKey() const { return u"Software\\Quorvex\\PSPlugIn\\" + printer_.driverName; }
  // The stored value's type and bytes; type 0 when there is none.
  std::pair<DWORD, std::vector<BYTE>> Raw(const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, DriverKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    std::vector<BYTE> bytes;
    // The first query passes no buffer and only reports type and size; the second fetches the
    // bytes. A missing value skips both steps and leaves type 0 with no bytes, the same answer as
    // a missing key.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      bytes.resize(size);
      RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
    }
    RegCloseKey(key);
    return {type, bytes};
  }
  void SetRaw(const WCHAR* name, DWORD type, const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    // Creates the key when it is absent, so a test can plant a value before anything has been
    // written through the functions under test.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, DriverKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                             &key, nullptr));
    RegSetValueExW(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }

  psdriver_test::InstalledPrinter printer_;
};

std::vector<BYTE> Utf16Bytes(const std::u16string& text, bool terminator) {
  // Two bytes for each character, and two zero bytes more for a terminator: 42 with its terminator
  // makes 6 bytes.
  std::vector<BYTE> bytes((text.size() + (terminator ? 1 : 0)) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

TEST_F(OutputOptionsRegistry, LastUserNameIsAStringOfAtMost24Characters) {
  WCHAR name[panelkit::kLastUserNameCharacters];
  EXPECT_FALSE(panelkit::ReadLastUserName(printer_.handle, name)) << "nothing stored yet";

  const std::u16string longest(24, u'x');
  ASSERT_TRUE(panelkit::WriteLastUserName(printer_.handle, longest.c_str()));
  // The terminator is stored too, so the longest name of 24 characters makes 50 bytes.
  EXPECT_EQ(Raw(u"LastUserName"), std::make_pair(DWORD{REG_SZ}, Utf16Bytes(longest, true)));
  ASSERT_TRUE(panelkit::ReadLastUserName(printer_.handle, name));
  EXPECT_EQ(longest, std::u16string(name));

  EXPECT_FALSE(panelkit::WriteLastUserName(printer_.handle, std::u16string(25, u'y').c_str()));
  EXPECT_EQ(Utf16Bytes(longest, true), Raw(u"LastUserName").second) << "a refused name changes nothing";

  // 25 characters without a terminator are 50 bytes, still read, and end inside the buffer.
  SetRaw(u"LastUserName", REG_SZ, Utf16Bytes(std::u16string(25, u'z'), false));
  // The value is as long as a full name with its terminator, but all of it is text. The buffer
  // therefore needs room for 26: the 25 characters and the terminator that the read has to supply.
  ASSERT_TRUE(panelkit::ReadLastUserName(printer_.handle, name));
  EXPECT_EQ(std::u16string(25, u'z'), std::u16string(name));

  SetRaw(u"LastUserName", REG_SZ, Utf16Bytes(std::u16string(29, u'w'), true));  // 60 bytes
  EXPECT_FALSE(panelkit::ReadLastUserName(printer_.handle, name));
}

TEST_F(OutputOptionsRegistry, FaxInfoIsTheWholeRecordAndAShortValueFillsItsLeadingPart) {
  FaxCoverInfo written{};
  std::u16string(u"Ann").copy(written.recipientName, 3);
  std::u16string(u"555 0100").copy(written.recipientFax, 8);
  written.coverParts = 6;
  ASSERT_TRUE(panelkit::WriteFaxInfo(printer_.handle, written));
  const auto [type, bytes] = Raw(u"FaxInfo");
  EXPECT_EQ(DWORD{REG_BINARY}, type);
  // Pins the record's size. The registry holds the raw record, so a field added, moved or resized
  // would make values stored earlier read wrongly.
  ASSERT_EQ(4748u, bytes.size());
  EXPECT_EQ(0, std::memcmp(bytes.data(), &written, sizeof written));

  FaxCoverInfo read{};
  std::u16string(u"old station").copy(read.stationId, 11);
  // These six bytes fill the start of the recipient's fax number, the record's first field. The
  // rest keeps what the caller had in it, here the station name.
  SetRaw(u"FaxInfo", REG_BINARY, Utf16Bytes(u"42", true));
  ASSERT_TRUE(panelkit::ReadFaxInfo(printer_.handle, &read));
  EXPECT_EQ(u"42", std::u16string(read.recipientFax));
  EXPECT_EQ(u"old station", std::u16string(read.stationId));

  // Another program's value of full size with texts that never end: each ends inside its field.
  SetRaw(u"FaxInfo", REG_BINARY, std::vector<BYTE>(sizeof(FaxCoverInfo), 0x41));
  ASSERT_TRUE(panelkit::ReadFaxInfo(printer_.handle, &read));
  // The last place of each text field must hold a terminator after the read, so 127 characters
  // remain of 128 here and 1023 of 1024 in the comments.
  EXPECT_EQ(127u, std::u16string(read.recipientName).size());
  EXPECT_EQ(1023u, std::u16string(read.comments).size());

  // One byte more than the record is enough for a refusal, whereas a shorter value is accepted.
  SetRaw(u"FaxInfo", REG_BINARY, std::vector<BYTE>(sizeof(FaxCoverInfo) + 1, 0));
  EXPECT_FALSE(panelkit::ReadFaxInfo(printer_.handle, &read)) << "a value longer than the record";
}

}  // namespace
