/*
 * Checks a module's compiled string table against the header that numbers its strings. The first
 * test scans the header and requires a distinct name, a distinct value and a non-empty text for
 * each IDS_ define it reads; the second compares chosen texts character for character. The fixture
 * loads the module before each test and frees it afterwards, and both tests fetch their texts
 * through Load.
 */
#include <gtest/gtest.h>
#include <winuser.h>

#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>

#include "base/unicode.h"

namespace {

class PanelkitStrings : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(qvx::base::FromUtf8(PANELKIT_STRINGS_MODULE).c_str());
    ASSERT_NE(nullptr, module_);
  }
  void TearDown() override { FreeLibrary(module_); }

  std::u16string Load(UINT id) {
    const WCHAR* text = nullptr;
    // With capacity 0 the call stores a pointer to the resource text at the address it is given,
    // so the address of text is passed in place of a buffer. That text has no terminator, which is
    // why the string is built from the returned length.
    const int length = LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
  }

  HMODULE module_ = nullptr;
};

TEST_F(PanelkitStrings, EveryIdentifierIsUniqueAndHasItsString) {
  std::ifstream header(PANELKIT_IDS_HEADER);
  ASSERT_TRUE(header);
  std::map<std::string, unsigned> names;
  std::set<unsigned> values;
  std::string line;
  while (std::getline(header, line)) {
    std::istringstream words(line);
    std::string directive, name;
    unsigned value = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Lines without three readable words, the last a number, are skipped too.
    if (!(words >> directive >> name >> value) || directive != "#define" || name.rfind("IDS_", 0) != 0) continue;
    EXPECT_TRUE(names.emplace(name, value).second) << "name defined twice: " << name;
    EXPECT_TRUE(values.insert(value).second) << "identifier used twice: " << value;
    EXPECT_FALSE(Load(value).empty()) << name << " has no string";
  }
  // A scan that matched nothing would pass all checks in the loop; the minimum count makes it
  // fail.
  EXPECT_GT(names.size(), 100u);
}

TEST_F(PanelkitStrings, TextsSurviveExactlyWithTheirBlanksQuotesAndLineBreaks) {
  struct Case {
    UINT id;
    const char16_t* text;
  };
  const Case cases[] = {
      {11, u"Pages to Follow:   "},
      {13, u"Name:      "},
      {14, u"Fax #:     "},
      {17, u"Company:   "},
      {21, u"Email:     "},
      {22, u"Comments:"},
      {175, u"User:  %Username%"},
      {172, u"%"},
      {191, u"%%"},
      {183, u"\"%s\" is already being used for another Personal Profile. Please use a new name."},
      {213, u"The name of the profile can not be either \"Factory Defaults\" or \"<Unknown Profile>.\"  Please enter "
            u"another name."},
      {188, u"The filename you entered could not be found. Please make sure that: \n\n- You entered a valid file "
            u"name.\n- The directory exists.\n- You have read access to the directory and file.\n\nPlease correct the "
            u"file name you entered."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::u16string(c.text), Load(c.id));
  }
}

}  // namespace
