// HKEY_USERS: the default user's hive and one per user; which hive HKEY_CURRENT_USER opens.
#include <algorithm>
#include <thread>

#include "registry/current_user.h"
#include "registry_fixture.h"

using Users = RegistryTest;
using qvx::registry::ScopedCurrentUser;

namespace {

// Tests that look at the same hives from two sides. WriteAs stores a DWORD "v" under
// HKEY_CURRENT_USER while a ScopedCurrentUser names the hive, and ReadBelowUsers fetches it
// through HKEY_USERS, where the first part of the path is the hive's name. Other hive names are
// built from user(), which keeps tests in one process apart. The ".DEFAULT" hive is common to them
// all, so paths written there contain the test's user name instead.
void WriteAs(const std::string& hive, const std::u16string& path, DWORD value) {
  ScopedCurrentUser as(hive);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  SetDword(key, u"v", value);
  RegCloseKey(key);
}

// A key that cannot be opened gives 0, so the values compared through this function are non-zero,
// such as 42, 3 and 5.
DWORD ReadBelowUsers(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, size = sizeof value;
  RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

}  // namespace

TEST_F(Users, TheUsersRootListsTheDefaultHiveFirstThenEveryUserHive) {
  const std::string alice = user() + "-alice", bob = user() + "-bob";
  // Bob is written before alice, so a list in order of creation would fail the sorting check
  // below.
  WriteAs(bob, u"Software\\X", 1);
  WriteAs(alice, u"Software\\X", 1);
  HKEY users = nullptr;
  // A null path opens the root itself and gives a handle that can be closed like any other.
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_ALL_ACCESS, &users), ERROR_SUCCESS);
  Keep(users);
  const std::vector<std::u16string> names = SubkeyNames(users);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), u".DEFAULT");
  // The hives are searched for and not compared as a whole list, since hives of other tests in
  // this process may be listed too.
  const auto alicePlace = std::find(names.begin(), names.end(), std::u16string(alice.begin(), alice.end()));
  const auto bobPlace = std::find(names.begin(), names.end(), std::u16string(bob.begin(), bob.end()));
  EXPECT_NE(alicePlace, names.end());
  EXPECT_NE(bobPlace, names.end());
  // ".DEFAULT" holds the first place by rule, so the sorted part starts at the second name.
  EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end()));
}

TEST_F(Users, ThePathBelowTheUsersRootReachesIntoThatUsersHive) {
  const std::string alice = user() + "-alice";
  const std::u16string alice16(alice.begin(), alice.end());
  WriteAs(alice, u"Software\\Quorvex\\PSPlugIn\\Driver", 42);
  EXPECT_EQ(ReadBelowUsers(alice16 + u"\\Software\\Quorvex\\PSPlugIn\\Driver"), 42u);
  // Key names match whatever their case.
  EXPECT_EQ(ReadBelowUsers(alice16 + u"\\SOFTWARE\\quorvex\\PSPLUGIN\\driver"), 42u);

  // Written from below the users root, seen through that user's own HKEY_CURRENT_USER.
  HKEY key = nullptr;
  // Creating works here because WriteAs has already given alice a hive; below a name without one
  // it is refused.
  ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, (alice16 + u"\\Software\\New").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  SetDword(key, u"v", 7);
  RegCloseKey(key);
  // The choice lasts to the end of the test body, so the open below goes to alice's hive.
  ScopedCurrentUser as(alice);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(key, u"v").size(), 4u);
  RegCloseKey(key);
}

TEST_F(Users, RemovingADriverKeyFromOtherUsersLeavesTheDefaultHive) {
  // What the spooler does when a driver is deleted: every hive but ".DEFAULT" loses the key.
  const std::string alice = user() + "-alice", bob = user() + "-bob";
  const std::u16string driverKey = u"Software\\Quorvex\\PSPlugIn\\" + user16();
  // Alice's driver key holds just a subkey and bob's holds a value directly, so the deletion has
  // to cope with both, taking the subkey along.
  WriteAs(alice, driverKey + u"\\Watermarks", 1);
  WriteAs(bob, driverKey, 2);
  WriteAs(".DEFAULT", driverKey, 3);

  HKEY users = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_ALL_ACCESS, &users), ERROR_SUCCESS);
  WCHAR name[2048];
  LONG result;
  // The loop deletes keys inside the hives, not the hives it is walking through, so the index can
  // simply count on. result lives outside the loop to tell the end of the list from a failure.
  for (DWORD index = 0; (result = RegEnumKeyW(users, index, name, 2048)) == ERROR_SUCCESS; ++index) {
    if (std::u16string(name) == u".DEFAULT") continue;
    HKEY hive = nullptr;
    ASSERT_EQ(RegOpenKeyExW(users, name, 0, KEY_ALL_ACCESS, &hive), ERROR_SUCCESS);
    // The result is not checked: a listed hive need not hold this key, for example one left by
    // another test.
    SHDeleteKeyW(hive, driverKey.c_str());
    RegCloseKey(hive);
  }
  EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
  RegCloseKey(users);

  const std::u16string alice16(alice.begin(), alice.end()), bob16(bob.begin(), bob.end());
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (alice16 + u"\\" + driverKey).c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (bob16 + u"\\" + driverKey).c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // Just the named key goes; its parent stays, even where it is now empty.
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, (bob16 + u"\\Software\\Quorvex\\PSPlugIn").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(ReadBelowUsers(u".DEFAULT\\" + driverKey), 3u);
}

TEST_F(Users, HivesAreNeitherMadeNorDeletedFromTheUsersRoot) {
  const std::u16string nobody = user16() + u"-nobody";
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, (nobody + u"\\Software").c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // For a hive that does not exist, opening says "not found" but creating says "denied": a path
  // below HKEY_USERS does not bring a new hive into being.
  EXPECT_EQ(RegCreateKeyExW(HKEY_USERS, (nobody + u"\\Software").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_ACCESS_DENIED);
  // Gives this test's user a hive, so the refusal below concerns one that exists. The last open
  // shows that it kept its key.
  Create(u"Software");
  EXPECT_EQ(SHDeleteKeyW(HKEY_USERS, user16().c_str()), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_USERS, u".DEFAULT"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExW(HKEY_USERS, u"v", 0, REG_NONE, nullptr, 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Users, CurrentUserFollowsTheEnvironmentAndTheThreadsScopedChoice) {
  const std::u16string path = u"Software\\Who\\" + user16();
  WriteAs(".DEFAULT", path, 1);
  {
    ScopedCurrentUser outer(".DEFAULT");
    {
      ScopedCurrentUser inner(user() + "-inner");
      HKEY key = nullptr;
      // The key is there in the outer choice's hive; not finding it shows that the inner choice
      // replaces the outer one and does not add to it.
      EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    }
    HKEY key = nullptr;
    // The end of the inner block has put the outer choice back.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Another thread is not affected by this thread's choice.
    LONG elsewhere = ERROR_SUCCESS;
    // Joining at once makes elsewhere ready to read. It starts as ERROR_SUCCESS, so the expected
    // error can come only from the thread's own call.
    std::thread([&] { elsewhere = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key); }).join();
    EXPECT_EQ(elsewhere, ERROR_FILE_NOT_FOUND);
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  WriteAs(user(), path, 5);
  // The 5 differs from the 1 stored in ".DEFAULT" under the same path, so a read from the wrong
  // hive would show.
  EXPECT_EQ(ReadBelowUsers(user16() + u"\\" + path), 5u);
}
