// Each test process gets a fresh state root; each test its own current user, so that tests run
// together in one process do not see each other's keys either.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shlwapi.h"
#include "winreg.h"

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The user name HKEY_CURRENT_USER stands for in this test.
  const std::string& user() const { return user_; }
  std::u16string user16() const { return std::u16string(user_.begin(), user_.end()); }

  // Creates (or opens) a key below HKEY_CURRENT_USER with all access; closed at the end of the test.
  HKEY Create(const std::u16string& path, REGSAM access = KEY_ALL_ACCESS);
  // Adds a handle to close at the end of the test.
  HKEY Keep(HKEY key);

 private:
  std::string user_;
  std::vector<HKEY> open_;
};

void SetDword(HKEY key, const char16_t* name, DWORD value);
void SetString(HKEY key, const char16_t* name, const std::u16string& text);
// The value's bytes, or ERROR_* as text when it cannot be read.
std::vector<BYTE> ReadValue(HKEY key, const char16_t* name, DWORD* type = nullptr);
// The names RegEnumValueW reports, index 0 on.
std::vector<std::u16string> ValueNames(HKEY key);
// The names RegEnumKeyW reports, index 0 on.
std::vector<std::u16string> SubkeyNames(HKEY key);

// A 704-byte record whose every byte depends on the seed.
std::vector<BYTE> Record(unsigned seed);
