// Keys: opening and creating paths, names without regard to case, order, deletion rules, handles.
#include "registry_fixture.h"

using Keys = RegistryTest;

TEST_F(Keys, CreateMakesEveryMissingKeyOfThePathAndTellsWhetherTheLastWasNew) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quorvex\\PSPlugIn\\Driver", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The path now ends in a backslash and still names the same key. One separator at the end is
  // accepted, unlike the empty names at the front or in the middle that the next test covers.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quorvex\\PSPlugIn\\Driver\\", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
  // No call named this key as its last one, so its presence shows that parents are made on the
  // way. Driver is missing from the list because only direct children are enumerated.
  EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"PSPlugIn"});
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quorvex\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Keys, PathsWithEmptyNamesAreRefused) {
  HKEY key = nullptr;
  // The first path has an empty name before its backslash, the second one between its two
  // backslashes.
  for (const char16_t* path : {u"\\Software", u"Software\\\\Quorvex"})
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER)
        << std::string(path, path + std::char_traits<char16_t>::length(path));
}

TEST_F(Keys, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
  struct Case {
    std::u16string written, asked;
  };
  // Subtracting 0x20 folds the accented letters of the second row, E9 to C9, but not the first
  // letters of the last two: U+00FF pairs with U+0178, and U+0142 with its direct neighbour
  // U+0141.
  const Case cases[] = {
      {u"Watermarks", u"WATERMARKS"},
      {u"caf\u00E9 cr\u00E8me", u"CAF\u00C9 CR\u00C8ME"},  // Latin-1
      {u"\u00FFes", u"\u0178ES"},                          // y with diaeresis pairs outside Latin-1
      {u"\u0142\u00F3d\u017A", u"\u0141\u00D3D\u0179"},    // Latin Extended-A
  };
  HKEY parent = Create(u"Software\\Names");
  for (const Case& c : cases) {
    HKEY written = Create(u"Software\\Names\\" + c.written);
    // The value bears the same name as its key, so one table tests the matching of both.
    SetDword(written, c.written.c_str(), 1);
    HKEY asked = nullptr;
    DWORD disposition = 0;
    // Even the leading part of the path is spelled in another case. A name that failed to match
    // would be created here, and the disposition would give it away.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (u"SOFTWARE\\names\\" + c.asked).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &asked, &disposition),
              ERROR_SUCCESS);
    Keep(asked);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    // A DWORD has four bytes. ReadValue returns a failure as text of at least seven, so a size of
    // 4 also proves that the value was found.
    EXPECT_EQ(ReadValue(asked, c.asked.c_str()).size(), 4u);
    SetDword(asked, c.asked.c_str(), 2);  // the same value, under another spelling
    EXPECT_EQ(ValueNames(asked), std::vector<std::u16string>{c.written});
  }
  std::vector<std::u16string> expected;
  for (const Case& c : cases) expected.push_back(c.written);
  // The other spellings have added no keys, and the list keeps both the first spelling and the
  // order of creation.
  EXPECT_EQ(SubkeyNames(parent), expected);
}

TEST_F(Keys, SubkeysEnumerateInCreationOrder) {
  HKEY parent = Create(u"Software\\Order");
  for (const char16_t* name : {u"zeta", u"Alpha", u"mid", u"beta"}) Create(std::u16string(u"Software\\Order\\") + name);
  Create(u"Software\\Order\\ALPHA");  // already there: keeps its place
  EXPECT_EQ(SubkeyNames(parent), (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid", u"beta"}));
}

TEST_F(Keys, EnumerationReportsShortNameBuffersAndTheEnd) {
  HKEY parent = Create(u"Software\\Short");
  Create(u"Software\\Short\\Seven77");
  WCHAR name[16];
  // On the way in the length is the buffer's size in characters with room for the terminator, so
  // the seven letters of Seven77 need 8. With 7, six letters and a terminator are stored and the
  // length stays as it was.
  DWORD length = 7;
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(std::u16string(name), u"Seven7");  // still a terminated string
  EXPECT_EQ(RegEnumKeyW(parent, 0, name, 7), ERROR_MORE_DATA);
  // The length is both input and output, so it has to be set again before the next call. On
  // success it comes back as 7, without the terminator.
  length = 8;
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(std::u16string(name), u"Seven77");
  // The parent has a single subkey, so index 1 is already past the end.
  EXPECT_EQ(RegEnumKeyW(parent, 1, name, 16), ERROR_NO_MORE_ITEMS);
}

TEST_F(Keys, DeleteKeyRefusesKeysWithSubkeys) {
  Create(u"Software\\Tree\\Leaf");
  HKEY software = Create(u"Software");
  // The refusal leaves the tree untouched: the next call still finds Leaf, by a path in another
  // case, and only then can Tree itself go.
  EXPECT_EQ(RegDeleteKeyW(software, u"Tree"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(software, u"TREE\\LEAF"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(software, u"Tree\\Leaf"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(software, u"Tree"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software), std::vector<std::u16string>{});
}

TEST_F(Keys, ShellDeleteKeyRemovesTheWholeTree) {
  HKEY deep = Create(u"Software\\Quorvex\\PSPlugIn\\Driver\\Watermarks");
  SetDword(deep, u"Draft", 1);
  SetDword(Create(u"Software\\Quorvex\\PSPlugIn\\Driver"), u"NumberOfWaterMarks", 1);
  Create(u"Software\\Quorvex\\PSPlugIn\\Other");
  // Removes the key with its values and subkeys but leaves its sibling Other and the parent alone.
  EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Quorvex\\PSPlugIn\\Driver"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(Create(u"Software\\Quorvex\\PSPlugIn")), std::vector<std::u16string>{u"Other"});
  EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Quorvex\\PSPlugIn\\Driver"), ERROR_FILE_NOT_FOUND);

  // Made again, the key starts empty: nothing of the old tree comes back.
  HKEY again = Create(u"Software\\Quorvex\\PSPlugIn\\Driver");
  EXPECT_EQ(ValueNames(again), std::vector<std::u16string>{});
  EXPECT_EQ(SubkeyNames(again), std::vector<std::u16string>{});
}

TEST_F(Keys, ShellDeleteEmptyKeyKeepsKeysWithValuesOrSubkeys) {
  SetDword(Create(u"Software\\WithValue"), u"v", 1);
  Create(u"Software\\WithSubkey\\Sub");
  Create(u"Software\\Empty");
  // These checks ask for a failure without fixing its code. The list at the end shows that both
  // keys are still there.
  EXPECT_NE(SHDeleteEmptyKeyW(HKEY_CURRENT_USER, u"Software\\WithValue"), ERROR_SUCCESS);
  EXPECT_NE(SHDeleteEmptyKeyW(HKEY_CURRENT_USER, u"Software\\WithSubkey"), ERROR_SUCCESS);
  EXPECT_EQ(SHDeleteEmptyKeyW(HKEY_CURRENT_USER, u"Software\\Empty"), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(Create(u"Software")), (std::vector<std::u16string>{u"WithValue", u"WithSubkey"}));
}

TEST_F(Keys, TheHiveRootCannotBeDeleted) {
  HKEY root = nullptr;
  // A null path opens the handle's own key again, which gives an ordinary handle on the root. The
  // rule is thus tested through an opened handle and through the predefined one.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_WRITE, &root), ERROR_SUCCESS);
  Keep(root);
  // An empty path means the key of the handle itself.
  EXPECT_EQ(SHDeleteKeyW(root, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

TEST_F(Keys, AHandleOnADeletedKeyReportsKeyDeleted) {
  HKEY doomed = Create(u"Software\\Doomed\\Inner");
  SetDword(doomed, u"v", 1);
  // The handle in doomed is still open while its key goes, along with the parent.
  ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
  // The same path made again is another key: the old handle does not reach it.
  SetDword(Create(u"Software\\Doomed\\Inner"), u"v", 2);

  DWORD size = 0;
  // A handle tied to the path rather than to the key would find the new v here and succeed.
  EXPECT_EQ(RegQueryValueExW(doomed, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExW(doomed, u"w", 0, REG_NONE, nullptr, 0), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueW(doomed, u"v"), ERROR_KEY_DELETED);
  WCHAR name[16];
  DWORD length = 16;
  EXPECT_EQ(RegEnumValueW(doomed, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyW(doomed, 0, name, 16), ERROR_KEY_DELETED);
  HKEY below = nullptr;
  // Creating is refused like the other calls, so a new key cannot end up below one that is gone.
  EXPECT_EQ(RegCreateKeyExW(doomed, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, nullptr),
            ERROR_KEY_DELETED);
  // The handle itself remains valid and has to be closed as usual, although its key no longer
  // exists.
  EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
}

TEST_F(Keys, HandlesThatAreNotOpenAreInvalid) {
  HKEY key = nullptr;
  // Opened by hand, since Create would keep the handle and TearDown would close it a second time.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  int notAKey = 0;
  // One handle was closed, one is null and one points at something that was never a key. The call
  // has to recognise all three from the handle's value alone. No key is opened after the close, as
  // a new handle could receive the old value.
  for (HKEY bad : {key, HKEY(nullptr), reinterpret_cast<HKEY>(&notAKey)}) {
    DWORD size = 0;
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(bad, u"v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExW(bad, u"v", 0, REG_NONE, nullptr, 0), ERROR_INVALID_HANDLE);
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExW(bad, u"x", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SHDeleteKeyW(bad, u"x"), ERROR_INVALID_HANDLE);
  }
}

TEST_F(Keys, ReadHandlesCannotWriteAndWriteHandlesCannotRead) {
  HKEY setup = Create(u"Software\\Rights");
  SetDword(setup, u"v", 7);
  Create(u"Software\\Rights\\Sub");

  HKEY reader = nullptr, writer = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_READ, &reader), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
  Keep(reader), Keep(writer);
  const DWORD one = 1;
  const BYTE* data = reinterpret_cast<const BYTE*>(&one);
  HKEY created = nullptr;

  EXPECT_EQ(RegSetValueExW(reader, u"w", 0, REG_DWORD, data, 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(reader, u"v"), ERROR_ACCESS_DENIED);
  // The right to create is taken from the parent's handle. Asking only for KEY_READ on the new key
  // does not help the reader, while the writer below succeeds with the same request.
  EXPECT_EQ(RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr), ERROR_ACCESS_DENIED);
  // The value is still there, so the refused deletion changed nothing, and reading through this
  // handle works.
  EXPECT_EQ(ReadValue(reader, u"v").size(), 4u);
  EXPECT_EQ(ValueNames(reader), std::vector<std::u16string>{u"v"});
  EXPECT_EQ(SubkeyNames(reader), std::vector<std::u16string>{u"Sub"});

  DWORD size = 0, count = 0;
  WCHAR name[8];
  DWORD length = 8;
  EXPECT_EQ(RegQueryValueExW(writer, u"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegEnumValueW(writer, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegEnumKeyW(writer, 0, name, 8), ERROR_ACCESS_DENIED);
  // Asking for nothing but one count still needs the right to read.
  EXPECT_EQ(RegQueryInfoKeyW(writer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExW(writer, u"w", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKeyExW(writer, u"New", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr), ERROR_SUCCESS);
  Keep(created);
  // Listed through setup because writer may not enumerate. Only the writer's w has been added.
  EXPECT_EQ(ValueNames(setup), (std::vector<std::u16string>{u"v", u"w"}));
}
