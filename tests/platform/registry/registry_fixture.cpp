/*
 * Gives the registry tests a state directory per process and a user name per test, along with the
 * helpers that make, fill and list keys. The environment sets the directory before the first test
 * runs, and SetUp then names the user after the running test. Keys made through Create or passed
 * to Keep are closed in TearDown, which afterwards empties the hives below HKEY_USERS.
 */
#include "registry_fixture.h"

#include <stdlib.h>

#include <cctype>
#include <filesystem>

namespace {

// One state root per process: the platform resolves QVX_ROOT once, at its first use.
class FreshStateRoot : public ::testing::Environment {
 public:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/qvx-registry-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("QVX_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    // With an error code the removal reports failure quietly instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const freshStateRoot =
    ::testing::AddGlobalTestEnvironment(new FreshStateRoot);

}  // namespace

void RegistryTest::SetUp() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  user_ = std::string("u-") + test->test_suite_name() + "-" + test->name();
  // Names of parameterised tests contain slashes, which become underscores here. The cast is
  // needed because isalnum is undefined for negative char values.
  for (char& c : user_)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  setenv("QVX_USER", user_.c_str(), 1);
}

namespace {

// Every key and value of the hive's root goes; the hive itself stays, as hives cannot be deleted.
void EmptyHive(HKEY users, LPCWSTR name) {
  HKEY hive = nullptr;
  // A hive that cannot be opened is passed over without failing the test.
  if (RegOpenKeyExW(users, name, 0, KEY_ALL_ACCESS, &hive) != ERROR_SUCCESS) return;
  // The names are collected in full before the first deletion. Deleting while counting up an index
  // would skip keys, since the rest move down.
  for (const std::u16string& subkey : SubkeyNames(hive)) EXPECT_EQ(SHDeleteKeyW(hive, subkey.c_str()), ERROR_SUCCESS);
  for (const std::u16string& value : ValueNames(hive)) EXPECT_EQ(RegDeleteValueW(hive, value.c_str()), ERROR_SUCCESS);
  RegCloseKey(hive);
}

}  // namespace

// The tests of one process share the hives below HKEY_USERS (.DEFAULT, and the other users some
// tests write as): they are emptied after each test, so that the next finds them as this one did.
void RegistryTest::TearDown() {
  for (HKEY key : open_) RegCloseKey(key);
  HKEY users = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, nullptr, 0, KEY_ALL_ACCESS, &users), ERROR_SUCCESS);
  for (const std::u16string& hive : SubkeyNames(users)) EmptyHive(users, hive.c_str());
  RegCloseKey(users);
}

HKEY RegistryTest::Keep(HKEY key) {
  open_.push_back(key);
  return key;
}

HKEY RegistryTest::Create(const std::u16string& path, REGSAM access) {
  HKEY key = nullptr;
  // ASSERT_EQ cannot be used in a function that returns a value. After a failure the null handle
  // is returned, and the calls made with it fail in turn.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return Keep(key);
}

void SetDword(HKEY key, const char16_t* name, DWORD value) {
  // A failed ASSERT_EQ leaves only this helper; the calling test is marked as failed but runs on.
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
}

void SetString(HKEY key, const char16_t* name, const std::u16string& text) {
  // The size is in bytes and includes the terminator: "Draft" gives (5 + 1) * 2 = 12.
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD((text.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
}

std::vector<BYTE> ReadValue(HKEY key, const char16_t* name, DWORD* type) {
  DWORD size = 0;
  // The first call has no buffer and asks for the size alone; the second fetches that many bytes.
  LONG result = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
  std::vector<BYTE> data(size);
  if (result == ERROR_SUCCESS) result = RegQueryValueExW(key, name, nullptr, type, data.data(), &size);
  if (result != ERROR_SUCCESS) {
    // Errors come back as readable bytes, such as ERROR_5 for a handle without the right to read,
    // so a failed comparison shows the code and an error is not taken for an empty value.
    const std::string error = "ERROR_" + std::to_string(result);
    return std::vector<BYTE>(error.begin(), error.end());
  }
  return data;
}

std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    // Set anew for each value, because the call replaces it with the length of the name found.
    DWORD length = 256;
    const LONG result = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(result, ERROR_SUCCESS);
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    const LONG result = RegEnumKeyW(key, index, name, 256);
    if (result == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(result, ERROR_SUCCESS);
    // The loop has no other bound, so an unexpected error must end it too, after being reported.
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name);
  }
  return names;
}

std::vector<BYTE> Record(unsigned seed) {
  std::vector<BYTE> record(704);
  // The pattern alone repeats every 256 seeds: 1 and 257 both give 159 at index 4.
  for (size_t i = 0; i < record.size(); ++i) record[i] = BYTE((seed * 131 + i * 7) & 0xFF);
  // The seed itself, low byte first, replaces the first four bytes and keeps such records apart:
  // 1, 0, 0, 0 against 1, 1, 0, 0.
  for (size_t i = 0; i < 4; ++i) record[i] = BYTE(seed >> (8 * i));
  return record;
}
