// Values: sizes and short buffers, enumeration order and its short buffers, key information.
#include "registry_fixture.h"

using Values = RegistryTest;

// Tests of the calls that read, list, delete and measure the values of one key. Each test makes
// its own key with Create and fills it through SetDword, SetString or a 704-byte Record. Sizes
// travel both ways: the caller passes its capacity and the call replaces it with the size found,
// so the variable must be set again before a call that relies on it. Data is measured in bytes and
// names in characters.
TEST_F(Values, QueryTellsTheSizeAndRefusesShortBuffers) {
  HKEY key = Create(u"Software\\Sizes");
  const std::vector<BYTE> record = Record(3);
  ASSERT_EQ(RegSetValueExW(key, u"Draft", 0, REG_BINARY, record.data(), DWORD(record.size())), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // Without a data buffer this asks for type and size, so it succeeds although the size passed in
  // is 0.
  EXPECT_EQ(RegQueryValueExW(key, u"Draft", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(size, 704u);

  std::vector<BYTE> buffer(704, 0xEE);
  // One byte short: the call fails but still answers 704, which lets a caller make room and try
  // again.
  size = 703;
  EXPECT_EQ(RegQueryValueExW(key, u"Draft", nullptr, nullptr, buffer.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 704u);
  EXPECT_EQ(buffer, std::vector<BYTE>(704, 0xEE));  // nothing half-copied

  size = 704;
  // The lower-case name finds "Draft".
  EXPECT_EQ(RegQueryValueExW(key, u"draft", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(buffer, record);

  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // Without a size the call cannot know how much the buffer holds.
  EXPECT_EQ(RegQueryValueExW(key, u"Draft", nullptr, nullptr, buffer.data(), nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(Values, TheDefaultValueAndEmptyDataAreValuesLikeAnyOther) {
  HKEY key = Create(u"Software\\Default");
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
  // Both start at 99 so that the zeros expected below must come from the call.
  DWORD type = 99, size = 99;
  // Written with a null name and read with an empty one: both mean the key's default value.
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_NONE));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u""});
  EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
  // The second deletion finds nothing, so the first really removed the value.
  EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(Values, EnumerateInTheOrderFirstWritten) {
  HKEY key = Create(u"Software\\Order");
  // The names are not in alphabetical order, so a sorted listing would fail.
  for (const char16_t* name : {u"Draft", u"Confidential", u"Username", u"Date and Time"}) SetDword(key, name, 1);
  SetString(key, u"CONFIDENTIAL", u"rewritten");  // keeps its place and its first spelling
  EXPECT_EQ(ValueNames(key),
            (std::vector<std::u16string>{u"Draft", u"Confidential", u"Username", u"Date and Time"}));
  DWORD type = 0;
  ReadValue(key, u"Confidential", &type);
  // The rewrite changed the type from REG_DWORD to REG_SZ, though the name kept its old spelling.
  EXPECT_EQ(type, DWORD(REG_SZ));

  ASSERT_EQ(RegDeleteValueW(key, u"draft"), ERROR_SUCCESS);
  SetDword(key, u"Draft", 2);  // written anew: now the last
  EXPECT_EQ(ValueNames(key),
            (std::vector<std::u16string>{u"Confidential", u"Username", u"Date and Time", u"Draft"}));
}

TEST_F(Values, EnumerationReportsShortBuffersWithTheSizesNeeded) {
  HKEY key = Create(u"Software\\Short");
  const std::vector<BYTE> record = Record(5);
  ASSERT_EQ(RegSetValueExW(key, u"Five5", 0, REG_BINARY, record.data(), DWORD(record.size())), ERROR_SUCCESS);

  // Buffer sizes offered for the value "Five5" of 704 bytes, with the result and the name expected
  // back.
  struct Case {
    DWORD nameCapacity, dataCapacity;
    LONG result;
    std::u16string name;
  };
  // Name capacity includes the terminator, so five letters need 6. A capacity of 5 gives "Five"
  // and 1 gives the empty name. In the last row the name fits, so it arrives whole although the
  // data is a byte short.
  const Case cases[] = {
      {6, 704, ERROR_SUCCESS, u"Five5"},
      {5, 704, ERROR_MORE_DATA, u"Five"},  // no room for the terminator
      {1, 704, ERROR_MORE_DATA, u""},
      {6, 703, ERROR_MORE_DATA, u"Five5"},
  };
  for (const Case& c : cases) {
    WCHAR name[8];
    std::vector<BYTE> data(704);
    DWORD length = c.nameCapacity, size = c.dataCapacity, type = 0;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, data.data(), &size), c.result)
        << c.nameCapacity << " " << c.dataCapacity;
    // The full length comes back even when the name was cut, and without the terminator: a caller
    // must add 1 for its next buffer.
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(size, 704u);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    // Reads up to the terminator, so a cut name must be terminated too.
    EXPECT_EQ(std::u16string(name), c.name);
    if (c.result == ERROR_SUCCESS) {
      EXPECT_EQ(data, record);
    }
  }
  WCHAR name[8];
  DWORD length = 8;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(Values, ShellEnumerationGivesNameTypeAndData) {
  HKEY key = Create(u"Software\\Shell");
  SetDword(key, u"CustomDevData", 0x1234);
  WCHAR name[32];
  DWORD length = 32, type = 0, value = 0, size = sizeof value;
  ASSERT_EQ(SHEnumValueW(key, 0, name, &length, &type, &value, &size), ERROR_SUCCESS);
  // Building the string from length also checks that it came back as 13, the terminator not
  // counted.
  EXPECT_EQ(std::u16string(name, length), u"CustomDevData");
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(SHEnumValueW(key, 1, name, &length, &type, &value, &size), ERROR_NO_MORE_ITEMS);
}

TEST_F(Values, KeyInformationCountsAndMeasuresInCharactersAndBytes) {
  HKEY key = Create(u"Software\\Info");
  SetDword(key, u"NumberOfWaterMarks", 4);
  const std::vector<BYTE> record = Record(1);
  ASSERT_EQ(RegSetValueExW(key, u"Draft", 0, REG_BINARY, record.data(), DWORD(record.size())), ERROR_SUCCESS);
  Create(u"Software\\Info\\Watermarks");
  // Creates the keys in between as well, but just "Profiles" lies directly below Info. With
  // "Watermarks" that makes 2; "Deep" and "Below" do not count.
  Create(u"Software\\Info\\Profiles\\Deep\\Below");

  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values, &longestName,
                             &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(longestSubkey, 10u);  // "Watermarks"
  EXPECT_EQ(values, 2u);
  // Lengths leave out the terminator, so a buffer for the name needs 19 characters.
  EXPECT_EQ(longestName, 18u);  // "NumberOfWaterMarks"
  EXPECT_EQ(longestData, 704u);
}

TEST_F(Values, AnEnumerationSeesWritesMadeBetweenItsCalls) {
  HKEY key = Create(u"Software\\Live");
  SetDword(key, u"a", 1);
  SetDword(key, u"b", 2);
  WCHAR name[8];
  DWORD length = 8;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // A second handle to the same key: its changes must show through the first.
  HKEY other = Create(u"Software\\Live");
  SetDword(other, u"c", 3);
  ASSERT_EQ(RegDeleteValueW(other, u"a"), ERROR_SUCCESS);
  // With "a" gone, "b" has moved to index 0. ValueNames starts again from there; a walk going on
  // at index 1 would get "c" and miss "b".
  EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"b", u"c"}));
}
