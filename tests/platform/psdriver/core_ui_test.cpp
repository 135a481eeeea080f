// The UI helper answers over a description and a device mode's selections, with the size protocol
// the plug-ins rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "psdriver/core_ui.h"
#include "psdriver/devmode_build.h"

namespace {

using namespace qvx::psdriver;

// Exercises the UI helper's queries and updates against one description and one set of selections.
// The fixture wraps both in an object that the helper takes with each call, and tests also edit
// the selections directly to see the helper pick the change up. Most queries are made twice:
// without a buffer to learn the size, then with one that large. Lists travel as NUL-terminated
// strings closed by an empty one, which SplitMultiSz takes apart.
std::vector<std::string> SplitMultiSz(const std::vector<char>& bytes) {
  std::vector<std::string> items;
  // Stops at the empty string that closes the list, or at the end of the bytes. For "A\0BC\0\0"
  // the position goes 0, 2, 5 and ends there. Each string needs its NUL inside the buffer, because
  // emplace_back reads up to it.
  for (size_t at = 0; at < bytes.size() && bytes[at] != 0;) {
    items.emplace_back(&bytes[at]);
    at += items.back().size() + 1;
  }
  return items;
}

class CoreUiTest : public ::testing::Test {
 protected:
  CoreUiTest() : model_(PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd")) {
    // object_ already holds the address of core_ by now; filling the selections afterwards works
    // because that address does not change.
    FillCoreDefaults(core_, *model_);
  }
  IPrintCoreUI2* helper() { return CoreUiHelper(); }
  POEMUIOBJ uiObject() { return object_.get(); }

  std::shared_ptr<const PpdModel> model_;
  CoreDevmode core_{};
  // Declared last because its initializer uses model_ and core_, and members are initialized in
  // declaration order. It is given a pointer to core_, so a direct edit of core_ shows in the next
  // helper call.
  CoreUiObject object_{model_, &core_};
};

TEST_F(CoreUiTest, DriverSettingReportsTheSizeThenTheSelectedKeyword) {
  DWORD needed = 0;
  DWORD returned = 0;
  EXPECT_EQ(helper()->DrvGetDriverSetting(uiObject(), "FaxCard", nullptr, 0, &needed, &returned), E_OUTOFMEMORY);
  // "True" takes four characters and its NUL one more.
  EXPECT_EQ(needed, 5u);
  // One byte too short for the answer: the call must fail without writing a partial string, which
  // the untouched 'x' shows.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(helper()->DrvGetDriverSetting(uiObject(), "FaxCard", small, sizeof(small), &needed, &returned),
            E_OUTOFMEMORY);
  EXPECT_EQ(small[0], 'x');
  char setting[16];
  EXPECT_EQ(helper()->DrvGetDriverSetting(uiObject(), "FaxCard", setting, sizeof(setting), &needed, &returned), S_OK);
  EXPECT_STREQ(setting, "True");

  ASSERT_TRUE(SetSelectedOption(core_, "Duplex", "DuplexTumble"));
  EXPECT_EQ(helper()->DrvGetDriverSetting(uiObject(), "Duplex", setting, sizeof(setting), &needed, &returned), S_OK);
  EXPECT_STREQ(setting, "DuplexTumble");
  // A selection the description does not offer reads as the default.
  ASSERT_TRUE(SetSelectedOption(core_, "Duplex", "Sideways"));
  EXPECT_EQ(helper()->DrvGetDriverSetting(uiObject(), "Duplex", setting, sizeof(setting), &needed, &returned), S_OK);
  EXPECT_STREQ(setting, "None");
}

TEST_F(CoreUiTest, UnknownFeaturesAndForeignObjectsAreRefused) {
  // Starts at a value no answer would give, so the zero below proves that the refused call wrote
  // it.
  DWORD needed = 99;
  DWORD returned = 0;
  EXPECT_EQ(helper()->DrvGetDriverSetting(uiObject(), "NoSuchFeature", nullptr, 0, &needed, &returned), E_INVALIDARG);
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(helper()->EnumOptions(uiObject(), 0, "NoSuchFeature", nullptr, 0, &needed), E_INVALIDARG);
  EXPECT_EQ(needed, 0u);
  // Has the right size but none of the driver's own data behind it, so checking the size alone
  // would not be enough to refuse it.
  OEMUIOBJ foreign{sizeof(OEMUIOBJ), nullptr};
  EXPECT_EQ(helper()->EnumOptions(&foreign, 0, "Duplex", nullptr, 0, &needed), E_INVALIDARG);
  EXPECT_EQ(helper()->EnumOptions(nullptr, 0, "Duplex", nullptr, 0, &needed), E_INVALIDARG);
  // Object and feature are both valid here; the nonzero flags alone cause the refusal.
  EXPECT_EQ(helper()->EnumOptions(uiObject(), 1, "Duplex", nullptr, 0, &needed), E_INVALIDARG);
}

TEST_F(CoreUiTest, EnumOptionsListsTheFeaturesOptions) {
  DWORD needed = 0;
  EXPECT_EQ(helper()->EnumOptions(uiObject(), 0, "Duplex", nullptr, 0, &needed), E_OUTOFMEMORY);
  // The length is given because the text contains NULs, at which a plain C string would end: 5 +
  // 15 + 13 bytes for the three options and 1 for the closing NUL make 34.
  const std::string expected("None\0DuplexNoTumble\0DuplexTumble\0\0", 34);
  ASSERT_EQ(needed, expected.size());
  std::vector<char> list(needed);
  // One byte short is refused as a whole. The call also writes needed again, and the next line
  // relies on it holding the full size.
  EXPECT_EQ(helper()->EnumOptions(uiObject(), 0, "Duplex", list.data(), needed - 1, &needed), E_OUTOFMEMORY);
  EXPECT_EQ(helper()->EnumOptions(uiObject(), 0, "Duplex", list.data(), needed, &needed), S_OK);
  EXPECT_EQ(std::string(list.begin(), list.end()), expected);
}

TEST_F(CoreUiTest, EnumFeaturesEndsWithPagesPerSheet) {
  DWORD needed = 0;
  ASSERT_EQ(helper()->EnumFeatures(uiObject(), 0, nullptr, 0, &needed), E_OUTOFMEMORY);
  std::vector<char> list(needed);
  ASSERT_EQ(helper()->EnumFeatures(uiObject(), 0, list.data(), needed, &needed), S_OK);
  const std::vector<std::string> features = SplitMultiSz(list);
  // The pages-per-sheet feature is counted among the model's own features, so the totals match
  // without adding one.
  ASSERT_EQ(features.size(), model_->Features().size());
  EXPECT_EQ(features.front(), "FaxCard");
  EXPECT_EQ(features.back(), "%PagePerSheet");
}

TEST_F(CoreUiTest, GlobalAttributesKeepTheirTypes) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  const LONG three = 3;
  const LONG yes = TRUE;
  const std::string nick = "Quorvex Demo PS";
  std::vector<BYTE> nickBytes(nick.begin(), nick.end());
  // The terminator belongs to an ASCII attribute's size: 15 characters and the NUL make 16 bytes.
  nickBytes.push_back(0);
  // The LONG and BOOL attributes are expected as the four raw bytes of the value in memory, not as
  // text.
  for (const Case& c : {Case{"NickName", kADT_ASCII, nickBytes},
                        Case{"LanguageLevel", kADT_LONG, std::vector<BYTE>((const BYTE*)&three, (const BYTE*)&three + 4)},
                        Case{"ColorDevice", kADT_BOOL, std::vector<BYTE>((const BYTE*)&yes, (const BYTE*)&yes + 4)}}) {
    SCOPED_TRACE(c.name);
    DWORD type = 0;
    DWORD needed = 0;
    EXPECT_EQ(helper()->GetGlobalAttribute(uiObject(), 0, c.name, &type, nullptr, 0, &needed), E_OUTOFMEMORY);
    EXPECT_EQ(needed, c.data.size());
    std::vector<BYTE> data(needed);
    EXPECT_EQ(helper()->GetGlobalAttribute(uiObject(), 0, c.name, &type, data.data(), needed, &needed), S_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
  DWORD type = 0;
  DWORD needed = 7;
  EXPECT_EQ(helper()->GetGlobalAttribute(uiObject(), 0, "NoSuchAttribute", &type, nullptr, 0, &needed), E_INVALIDARG);
  EXPECT_EQ(needed, 0u);
}

TEST_F(CoreUiTest, SetOptionsChecksEveryPairBeforeSettingAny) {
  DWORD result = 99;
  // Two pairs in one list, each a feature followed by its option: 7 + 15 + 9 + 3 bytes and the
  // closing NUL make 35.
  const std::string good("Duplex\0DuplexNoTumble\0PageSize\0A4\0\0", 35);
  EXPECT_EQ(helper()->SetOptions(uiObject(), SETOPTIONS_FLAG_RESOLVE_CONFLICT, good.data(), good.size(), &result), S_OK);
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  EXPECT_STREQ(SelectedOption(core_, "PageSize"), "A4");

  struct Case {
    const char* label;
    std::string pairs;
    DWORD flags;
  };
  // Each list begins with a valid change to Letter. PageSize must still read A4 afterwards, so a
  // fault later in the list, or in the flags, has to be found before the first pair is applied.
  for (const Case& c : {Case{"unknown option", std::string("PageSize\0Letter\0Duplex\0Sideways\0\0", 34), 1},
                        Case{"odd item count", std::string("PageSize\0Letter\0Duplex\0\0", 24), 1},
                        Case{"unterminated", std::string("PageSize\0Letter", 15), 1},
                        Case{"both flags", std::string("PageSize\0Letter\0\0", 17), 3}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(helper()->SetOptions(uiObject(), c.flags, c.pairs.data(), c.pairs.size(), &result), E_INVALIDARG);
    EXPECT_STREQ(SelectedOption(core_, "PageSize"), "A4");
  }

  DWORD needed = 0;
  // NoSuch is no feature of the description; it is left out of the answer and does not fail the
  // call.
  const std::string requested("PageSize\0Duplex\0NoSuch\0\0", 24);
  ASSERT_EQ(helper()->GetOptions(uiObject(), 0, requested.data(), requested.size(), nullptr, 0, &needed),
            E_OUTOFMEMORY);
  std::vector<char> options(needed);
  ASSERT_EQ(helper()->GetOptions(uiObject(), 0, requested.data(), requested.size(), options.data(), needed, &needed),
            S_OK);
  EXPECT_EQ(SplitMultiSz(options), (std::vector<std::string>{"PageSize", "A4", "Duplex", "DuplexNoTumble"}));
}

TEST_F(CoreUiTest, UpdateUiSettingRecordsTheItemsOption) {
  char keyword[] = "Resolution";
  USERDATA data{};
  data.pKeyWordName = keyword;
  OPTITEM item{};
  item.UserData = reinterpret_cast<ULONG_PTR>(&data);
  // Sel is a zero-based index into the feature's options, and the feature is found through the
  // keyword in UserData. Index 2 selects 1200dpi; index 3 lies past the last option, so it is
  // refused and the earlier selection stays.
  item.Sel = 2;
  EXPECT_EQ(helper()->DrvUpdateUISetting(uiObject(), &item, 0, 0), S_OK);
  EXPECT_STREQ(SelectedOption(core_, "Resolution"), "1200dpi");
  item.Sel = 3;
  EXPECT_EQ(helper()->DrvUpdateUISetting(uiObject(), &item, 0, 0), E_INVALIDARG);
  EXPECT_STREQ(SelectedOption(core_, "Resolution"), "1200dpi");
}

}  // namespace
