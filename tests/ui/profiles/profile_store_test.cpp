// The profile store on the real registry, for a real printer's driver, with core option items of
// every kind: what a saved profile holds, what loading it changes, when the settings still match
// it, and the names of the store.
#include <gtest/gtest.h>
#include <winreg.h>
#include <winuser.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "installed_printer.h"
#include "profile_items.h"
#include "profile_store.h"
#include "profile_test_items.h"

namespace {

using namespace profile_test;

// The type is kept beside the raw bytes so that tests can check how a value was stored as well as
// what it holds.
struct RawValue {
  DWORD type;
  std::vector<BYTE> data;
};

// Profiles live in the registry of the current user below the test driver's key, which TearDown
// removes. The helpers read and write that key directly, so saving can be checked without the
// store's own loading code and loading without its saving code. sheet_ points into items_ and is
// declared after it, so it is destroyed first.
class ProfileStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(nullptr, printer_.handle);
    sheet_ = std::make_unique<ProfileSheet>(printer_.handle, items_);
  }
  void TearDown() override { RemoveDriverKey(printer_.driverName); }

  // An empty name gives the Profiles key itself, and any other name the subkey of that profile.
  std::u16string ProfilePath(const std::u16string& name) {
    return DriverKey(printer_.driverName) + u"\\Profiles" + (name.empty() ? u"" : u"\\" + name);
  }
  // Opening does not create the key, so the question leaves the store as it was. ProfileMatches
  // differs in this, as a test below shows.
  bool KeyExists(const std::u16string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfilePath(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // A missing key and a key without values both give an empty map; a test that needs to tell them
  // apart also asks KeyExists.
  std::map<std::u16string, RawValue> Values(const std::u16string& name) {
    std::map<std::u16string, RawValue> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfilePath(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
      WCHAR valueName[256];
      // RegEnumValueW takes the buffer size in characters here and replaces it with the name's
      // length, so it has to be set again for each value.
      DWORD nameLength = 256;
      BYTE data[16384];
      DWORD size = sizeof(data);
      DWORD type = 0;
      // Any error ends the loop, not only the end of the list, so a value of more than 16384 bytes
      // would cut the result short.
      if (RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
      values[std::u16string(valueName, nameLength)] = RawValue{type, std::vector<BYTE>(data, data + size)};
    }
    RegCloseKey(key);
    return values;
  }
  // Creates the profile's key if needed, which lets a test lay down a profile that SaveProfile
  // never wrote. The size is in bytes, so a text needs two per character, terminator included.
  void Write(const std::u16string& name, const std::u16string& valueName, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, ProfilePath(name).c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    RegSetValueExW(key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  void WriteNumber(const std::u16string& name, const std::u16string& valueName, DWORD number) {
    Write(name, valueName, REG_DWORD, &number, sizeof(number));
  }
  bool Save(const WCHAR* name) { return panelkit::SaveProfile(items_.items, name, printer_.handle, Context()); }
  bool Matches(const WCHAR* name) { return panelkit::ProfileMatches(name, printer_.handle, Context()); }
  panelkit::SheetContext& Context() { return *sheet_->context; }
  PluginDevmode& Work() { return sheet_->context->workDevmode; }

  psdriver_test::InstalledPrinter printer_;
  OptionItems items_;
  std::unique_ptr<ProfileSheet> sheet_;
};

// Copies at most four bytes over a zeroed number, so shorter data is not read past its end.
DWORD Number(const RawValue& value) {
  DWORD number = 0;
  std::memcpy(&number, value.data.data(), std::min(value.data.size(), sizeof(number)));
  return number;
}

// The whole data becomes the string, with a stored terminator as its last character, so a test can
// see whether one was written.
std::u16string Text(const RawValue& value) {
  return std::u16string(reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / 2);
}

TEST_F(ProfileStoreTest, SavingWritesOneValuePerItemByItsNameAndTheWholeRecord) {
  items_.items[kPagesPerSheet].Sel = 2;
  // 127 characters are the most that the 128-character buffer holds with its terminator. copy()
  // writes none, so the text ends at the buffer's last element, which is still zero.
  const std::u16string banner(127, u'b');
  banner.copy(items_.bannerText, banner.size());
  ASSERT_TRUE(Save(u"Board pack"));

  const auto values = Values(u"Board pack");
  std::vector<std::u16string> names;
  for (const auto& [name, value] : values) names.push_back(name);
  // The map sorts by character code, hence this order. Pages per Sheet is stored under its public
  // identifier 16, the item named by a number under 4321, and the others under their texts, colon
  // included.
  EXPECT_EQ((std::vector<std::u16string>{u"16", u"4321", u"Banner text:", u"CustomDevData", u"Resolution:"}), names)
      << "a push button and an item without an option type store nothing";
  EXPECT_EQ(DWORD{REG_DWORD}, values.at(u"16").type);
  EXPECT_EQ(2u, Number(values.at(u"16")));
  EXPECT_EQ(3u, Number(values.at(u"4321")));
  EXPECT_EQ(1u, Number(values.at(u"Resolution:")));
  EXPECT_EQ(DWORD{REG_SZ}, values.at(u"Banner text:").type);
  EXPECT_EQ(banner + u'\0', Text(values.at(u"Banner text:"))) << "the text whole, with its terminator";
  const RawValue& record = values.at(u"CustomDevData");
  EXPECT_EQ(DWORD{REG_BINARY}, record.type);
  ASSERT_EQ(sizeof(PluginDevmode), record.data.size());
  EXPECT_EQ(0, std::memcmp(record.data.data(), &Work(), sizeof(PluginDevmode)));

  // Nothing is removed by a later save; without items only the record is written again.
  WriteNumber(u"Board pack", u"kept", 7);
  // With no items to save, the earlier item values have to survive untouched beside the extra one.
  Context().driverItemCount = 0;
  ASSERT_TRUE(Save(u"Board pack"));
  // Five values from the first save and the added one make six.
  EXPECT_EQ(6u, Values(u"Board pack").size());
}

TEST_F(ProfileStoreTest, ApplyingSetsSelectionsTellsTheCoreDriverAndLoadsTheRecord) {
  WriteNumber(u"Board pack", u"16", 2);
  // No item answers to 9999. The profile must still load, with the stray value ignored.
  WriteNumber(u"Board pack", u"9999", 5);
  const std::u16string banner = u"Signed copy";
  Write(u"Board pack", u"Banner text:", REG_SZ, (banner + u'\0').data(), static_cast<DWORD>((banner.size() + 1) * 2));
  // The stored record starts as a copy of the working one, so only the fields set below can make a
  // difference after loading.
  PluginDevmode stored = Work();
  stored.watermarksOn = TRUE;
  std::u16string(u"alice").copy(stored.holdUserName, 5);
  stored.blockPostScriptEscapes = TRUE;
  Write(u"Board pack", u"customdevdata", REG_BINARY, &stored, sizeof(stored));
  // The two copies now disagree on this field, so the last check can tell whether loading
  // overwrote it.
  Work().blockPostScriptEscapes = FALSE;

  EXPECT_TRUE(panelkit::ApplyProfile(Context(), u"Board pack", printer_.handle));
  const OPTITEM& nup = items_.items[kPagesPerSheet];
  EXPECT_EQ(2, nup.Sel);
  EXPECT_NE(0u, nup.Flags & OPTIF_CHANGED);
  const char* told = qvx::psdriver::SelectedOption(sheet_->core, "%PagePerSheet");
  ASSERT_NE(nullptr, told) << "the core driver heard of the new selection";
  // Selection 2 is the third choice, whose text is 4, so the core driver has to receive the
  // option's name and not the index.
  EXPECT_STREQ("4", told);
  EXPECT_EQ(banner, std::u16string(items_.bannerText));
  EXPECT_NE(0u, items_.items[kBanner].Flags & OPTIF_CHANGED);
  EXPECT_EQ(0u, items_.items[kNumericName].Flags & OPTIF_CHANGED) << "not in the profile";
  // Still the value the item was built with, since the profile has no entry for 4321.
  EXPECT_EQ(3, items_.items[kNumericName].Sel);
  EXPECT_TRUE(Work().watermarksOn) << "the record's value name is recognised in any case";
  EXPECT_EQ(u"alice", std::u16string(Work().holdUserName));
  EXPECT_FALSE(Work().blockPostScriptEscapes) << "stays the working copy's own";
}

TEST_F(ProfileStoreTest, ARecordOfAnotherSizeIsNeitherLoadedNorMatched) {
  // The bytes are all 0xFF so that even a partly loaded record would show up in the comparison
  // below.
  const std::vector<BYTE> shortRecord(100, 0xFF);
  Write(u"Broken", u"CustomDevData", REG_BINARY, shortRecord.data(), static_cast<DWORD>(shortRecord.size()));
  const PluginDevmode before = Work();
  panelkit::ApplyProfile(Context(), u"Broken", printer_.handle);
  EXPECT_EQ(0, std::memcmp(&before, &Work(), sizeof(PluginDevmode)));
  // A record of the wrong size counts as a difference. It is not treated like an absent one, which
  // would match.
  EXPECT_FALSE(Matches(u"Broken"));
}

TEST_F(ProfileStoreTest, MatchingComparesTheItemsAndTheProfilesFieldsOnly) {
  // The lambdas capture nothing and so convert to plain function pointers; each gets the context
  // and the items to change.
  struct Change {
    const char* what;
    void (*apply)(panelkit::SheetContext&, OptionItems&);
    bool stillMatches;
  };
  const Change changes[] = {
      {"nothing", [](panelkit::SheetContext&, OptionItems&) {}, true},
      {"watermarksOn", [](panelkit::SheetContext& c, OptionItems&) { c.workDevmode.watermarksOn = !c.workDevmode.watermarksOn; }, false},
      {"the held job's user", [](panelkit::SheetContext& c, OptionItems&) { c.workDevmode.holdUserName[0] = u'z'; }, false},
      {"a colour balance", [](panelkit::SheetContext& c, OptionItems&) { c.workDevmode.color.balanceCyan = 3; }, false},
      {"a selection", [](panelkit::SheetContext&, OptionItems& i) { i.items[kResolution].Sel = 0; }, false},
      {"an edit box's text", [](panelkit::SheetContext&, OptionItems& i) { i.bannerText[0] = u'q'; }, false},
      {"the account number", [](panelkit::SheetContext& c, OptionItems&) { c.workDevmode.accountNumber[0] = u'9'; }, true},
      {"a watermark's text", [](panelkit::SheetContext& c, OptionItems&) { c.workDevmode.watermarkFirst.text[0] = u'X'; }, true},
      {"a watermark name's case", [](panelkit::SheetContext& c, OptionItems&) {
         std::u16string(u"DRAFT").copy(c.workDevmode.watermarkFirst.name, 5);
       }, true},
  };
  // The name is set before saving so that the last row has something to differ from: Draft is
  // stored and DRAFT must still match, as names compare without regard to case.
  std::u16string(u"Draft").copy(Work().watermarkFirst.name, 5);
  const PluginDevmode saved = Work();
  ASSERT_TRUE(Save(u"Board pack"));
  for (const Change& change : changes) {
    // Each row starts from the saved state again. The selection, the first letter of the text and
    // the record are what the rows change, and without this reset one row's mismatch would carry
    // over into the next.
    items_.items[kResolution].Sel = 1;
    items_.bannerText[0] = u'Q';
    Work() = saved;
    change.apply(Context(), items_);
    EXPECT_EQ(change.stillMatches, Matches(u"Board pack")) << change.what;
  }
}

TEST_F(ProfileStoreTest, AskingAboutAMissingProfileLeavesAnEmptyOneThatMatchesEverything) {
  ASSERT_TRUE(Save(u"Gone"));
  ASSERT_TRUE(panelkit::DeleteProfile(u"Gone", printer_.handle));
  EXPECT_FALSE(KeyExists(u"Gone"));
  // The setting now differs from what was saved, so a match can only come from the profile having
  // nothing left to compare.
  Work().watermarksOn = !Work().watermarksOn;
  EXPECT_TRUE(Matches(u"Gone"));
  // The question itself created the key: it was gone before the call and exists now, without
  // values.
  EXPECT_TRUE(KeyExists(u"Gone"));
  EXPECT_TRUE(Values(u"Gone").empty());
}

TEST_F(ProfileStoreTest, NamesAreTakenWithoutRegardToCaseAndTheListLeavesOutTheFactoryProfile) {
  EXPECT_FALSE(panelkit::FactoryProfileExists(printer_.handle));
  // Before anything is saved even the factory name is free; it is taken only once such a profile
  // exists.
  EXPECT_TRUE(panelkit::ProfileNameFree(u"factory defaults", printer_.handle));
  for (const WCHAR* name : {u"Factory Defaults", u"Board pack", u"Alpha"}) ASSERT_TRUE(Save(name));
  EXPECT_TRUE(panelkit::FactoryProfileExists(printer_.handle));
  EXPECT_FALSE(panelkit::ProfileNameFree(u"factory defaults", printer_.handle));
  EXPECT_FALSE(panelkit::ProfileNameFree(u"BOARD PACK", printer_.handle));
  // The start of an existing name is still free, so whole names are compared.
  EXPECT_TRUE(panelkit::ProfileNameFree(u"Board", printer_.handle));

  // LBS_SORT puts the entries in order whatever order the store adds them in, so the expected list
  // can be fixed.
  const HWND list = CreateWindowExW(0, u"ListBox", u"", LBS_SORT, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  // The result counts every stored profile, the factory one included, so it is 3 while the list
  // shows two.
  EXPECT_EQ(3, panelkit::FillProfileList(list, printer_.handle));
  std::vector<std::u16string> listed;
  for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
    WCHAR text[128] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    listed.emplace_back(text);
  }
  EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"Board pack"}), listed);
  EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 0) << "room for the longest name";
  DestroyWindow(list);
}

TEST_F(ProfileStoreTest, RenamingCopiesEveryValueWithItsTypeAndRemovesTheOldProfile) {
  ASSERT_TRUE(Save(u"Old"));
  const auto before = Values(u"Old");
  EXPECT_TRUE(panelkit::RenameProfile(u"Old", u"New", printer_.handle));
  EXPECT_FALSE(KeyExists(u"Old"));
  const auto after = Values(u"New");
  // Equal counts, together with finding each old name below, rule out extra values in the new
  // profile.
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [name, value] : before) {
    ASSERT_EQ(1u, after.count(name)) << psdriver_test::Narrow(name);
    EXPECT_EQ(value.type, after.at(name).type) << psdriver_test::Narrow(name);
    EXPECT_EQ(value.data, after.at(name).data) << psdriver_test::Narrow(name);
  }
}

TEST(ProfileItems, ValueNamesAndLookupFollowTheIdentifierThenTheNumberThenTheText) {
  OptionItems items;
  struct Lookup {
    const char16_t* valueName;
    int item;  // -1: none
  };
  // A text that begins with a number is looked up by that number, so "+16 pages" finds the item
  // with identifier 16. Other texts must match exactly, case included. Bare is found although it
  // has no option type and is never saved.
  for (const Lookup& lookup : {Lookup{u"16", kPagesPerSheet}, Lookup{u"+16 pages", kPagesPerSheet},
                               Lookup{u"4321", kNumericName}, Lookup{u"Resolution:", kResolution},
                               Lookup{u"resolution:", -1}, Lookup{u"9999", -1}, Lookup{u"Bare", kBare}}) {
    const POPTITEM found = panelkit::FindOptionItem(items.items, kItemCount, lookup.valueName);
    EXPECT_EQ(lookup.item < 0 ? nullptr : &items.items[lookup.item], found) << psdriver_test::Narrow(lookup.valueName);
  }
  // For the items that store a value, the name written must lead back to the same item, or a saved
  // profile would load into the wrong one. The other two store nothing and are left out.
  for (int i : {kPagesPerSheet, kNumericName, kResolution, kBanner}) {
    WCHAR name[panelkit::kProfileNameCharacters];
    panelkit::OptionValueName(items.items[i], name);
    EXPECT_EQ(&items.items[i], panelkit::FindOptionItem(items.items, kItemCount, name)) << i;
  }
}

}  // namespace
