// qvx reg: the exact text of query, and add and delete as seen through it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "qvx_run_support.h"

namespace {

using qvx::test::RunQvx;
using qvx::test::TempDir;

// Looked for as a part of stderr, not as the whole of it.
constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.";

class RegCommand : public ::testing::Test {
 protected:
  // Set in the test process and inherited by each qvx it starts. The name turns up as the hive
  // HKEY_USERS\tester.
  void SetUp() override { setenv("QVX_USER", "tester", 1); }

  qvx::test::RunResult Reg(std::vector<std::string> args) {
    args.insert(args.begin(), "reg");
    return RunQvx(root_.path(), args);
  }
  // Runs an add or delete that must succeed.
  void Change(std::vector<std::string> args) {
    // A failed ASSERT leaves only this function, not the test that called it, so later steps still
    // run and may fail too.
    const qvx::test::RunResult result = Reg(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "The operation completed successfully.\n");
  }

  // The test framework builds a new fixture for each test, so no keys carry over from one to the
  // next.
  TempDir root_;
};

TEST_F(RegCommand, QueryShowsEachTypeInItsOwnForm) {
  const std::string key = "HKCU\\Software\\Test";
  Change({"add", key, "/v", "Name", "/t", "REG_SZ", "/d", "Jane Doe"});
  // Numbers go in as decimal or hexadecimal and come out as lowercase hexadecimal: 26 is shown as
  // 0x1a.
  Change({"add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "26"});
  Change({"add", key, "/v", "Mask", "/t", "REG_DWORD", "/d", "0xCDCDCD"});
  Change({"add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", "00ffA1"});
  // The C++ text \\0 is a backslash and a zero, the separator between strings both here and in the
  // query's output.
  Change({"add", key, "/v", "List", "/t", "REG_MULTI_SZ", "/d", "one\\0two"});
  Change({"add", key, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%HOME%\\x"});
  // 2 to the power of 32, one more than a REG_DWORD can hold.
  Change({"add", key, "/v", "Big", "/t", "REG_QWORD", "/d", "0x100000000"});
  // Without /t the type is REG_SZ, and /ve names the value shown as (Default).
  Change({"add", key, "/ve", "/d", "default text"});
  // The literal is split because a hex escape takes in every hex digit after it: \x9F followed
  // directly by e would be read as \x9Fe.
  Change({"add", key + "\\Sub", "/v", "Greeting", "/d", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"});
  Change({"add", key + "\\Sub\\Deeper"});

  const qvx::test::RunResult flat = Reg({"query", "HKEY_CURRENT_USER\\Software\\Test"});
  ASSERT_EQ(flat.status, 0) << flat.err;
  // Values appear in the order they were added and end with an empty line. The root is written in
  // full, whether it was given in short or not.
  const std::string values =
      "HKEY_CURRENT_USER\\Software\\Test\n"
      "    Name    REG_SZ    Jane Doe\n"
      "    Count    REG_DWORD    0x1a\n"
      "    Mask    REG_DWORD    0xcdcdcd\n"
      "    Blob    REG_BINARY    00FFA1\n"
      "    List    REG_MULTI_SZ    one\\0two\n"
      "    Path    REG_EXPAND_SZ    %HOME%\\x\n"
      "    Big    REG_QWORD    0x100000000\n"
      "    (Default)    REG_SZ    default text\n"
      "\n";
  // Without /s a subkey is only named; its values and its own subkeys stay out.
  EXPECT_EQ(flat.out, values + "HKEY_CURRENT_USER\\Software\\Test\\Sub\n");

  const qvx::test::RunResult deep = Reg({"query", "HKCU\\Software\\Test", "/s"});
  ASSERT_EQ(deep.status, 0) << deep.err;
  // With /s each key gets a block of its own. Deeper has no values, so its block is the name and
  // an empty line.
  EXPECT_EQ(deep.out, values +
                          "HKEY_CURRENT_USER\\Software\\Test\\Sub\n"
                          "    Greeting    REG_SZ    Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n"
                          "\n"
                          "HKEY_CURRENT_USER\\Software\\Test\\Sub\\Deeper\n"
                          "\n");
}

TEST_F(RegCommand, QueryOfOneValueMatchesItsNameWithoutRegardToCase) {
  Change({"add", "HKCU\\Software\\Quorvex\\PSPlugIn\\Drv", "/v", "NumberOfWaterMarks", "/t", "REG_DWORD", "/d", "4"});
  const qvx::test::RunResult result = Reg({"query", "hkcu\\software\\quorvex\\psplugin\\drv", "/v", "numberofwatermarks"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The key is echoed in the case it was typed in, with only the root expanded, while the value's
  // name has its stored spelling.
  EXPECT_EQ(result.out,
            "HKEY_CURRENT_USER\\software\\quorvex\\psplugin\\drv\n"
            "    NumberOfWaterMarks    REG_DWORD    0x4\n"
            "\n");
}

TEST_F(RegCommand, TheUsersRootReachesEveryHive) {
  Change({"add", "HKCU\\Software\\Mine", "/v", "v", "/d", "x"});
  const qvx::test::RunResult users = Reg({"query", "HKU"});
  ASSERT_EQ(users.status, 0) << users.err;
  // The root has no values of its own, hence the empty line before the two hives.
  EXPECT_EQ(users.out, "HKEY_USERS\n\nHKEY_USERS\\.DEFAULT\nHKEY_USERS\\tester\n");

  // The value written through HKCU is read here through the user's hive: both paths lead to the
  // same key.
  const qvx::test::RunResult mine = Reg({"query", "HKEY_USERS\\tester\\Software\\Mine"});
  ASSERT_EQ(mine.status, 0) << mine.err;
  EXPECT_EQ(mine.out, "HKEY_USERS\\tester\\Software\\Mine\n    v    REG_SZ    x\n\n");

  // Adding a key does not create a hive, not even with /f.
  const qvx::test::RunResult noHive = Reg({"add", "HKU\\nobody\\Software", "/f"});
  EXPECT_EQ(noHive.status, 1);
  EXPECT_NE(noHive.err.find("Access is denied"), std::string::npos) << noHive.err;
}

TEST_F(RegCommand, MissingKeysAndValuesAreReported) {
  Change({"add", "HKCU\\Software\\Here", "/v", "v", "/d", "x"});
  // Here exists and holds one value, so both a missing value and a missing key are covered. With
  // /s, a search that finds nothing is an error as well.
  const std::vector<std::vector<std::string>> cases = {
      {"query", "HKCU\\Software\\Nowhere"},
      {"query", "HKCU\\Software\\Here", "/v", "missing"},
      {"query", "HKCU\\Software\\Here", "/v", "missing", "/s"},
      {"delete", "HKCU\\Software\\Here", "/v", "missing", "/f"},
      {"delete", "HKCU\\Software\\Nowhere", "/f"},
  };
  for (const std::vector<std::string>& args : cases) {
    const qvx::test::RunResult result = Reg(args);
    EXPECT_EQ(result.status, 1) << args[1];
    EXPECT_EQ(result.out, "") << args[1];
    EXPECT_NE(result.err.find(kNotFound), std::string::npos) << result.err;
  }
}

TEST_F(RegCommand, DeleteRemovesValuesThenTheWholeKey) {
  const std::string key = "HKCU\\Software\\Doomed";
  Change({"add", key, "/v", "a", "/d", "1"});
  Change({"add", key, "/v", "b", "/d", "2"});
  Change({"add", key + "\\Sub", "/v", "c", "/d", "3"});
  // The value was added as "a": deleting ignores case too.
  Change({"delete", key, "/v", "A", "/f"});
  EXPECT_EQ(Reg({"query", key}).out, "HKEY_CURRENT_USER\\Software\\Doomed\n    b    REG_SZ    2\n\n"
                                     "HKEY_CURRENT_USER\\Software\\Doomed\\Sub\n");
  // /va empties the key but leaves it in place, so the next query still succeeds.
  Change({"delete", key + "\\Sub", "/va", "/f"});
  EXPECT_EQ(Reg({"query", key + "\\Sub"}).out, "HKEY_CURRENT_USER\\Software\\Doomed\\Sub\n\n");
  // Takes the remaining value and the subkey Sub along; the parent key stays, now empty.
  Change({"delete", key, "/f"});
  EXPECT_EQ(Reg({"query", key}).status, 1);
  EXPECT_EQ(Reg({"query", "HKCU\\Software"}).out, "HKEY_CURRENT_USER\\Software\n\n");
}

TEST_F(RegCommand, RewritingAValueNeedsForceAndKeepsItsPlace) {
  const std::string key = "HKCU\\Software\\Again";
  Change({"add", key, "/v", "first", "/d", "1"});
  Change({"add", key, "/v", "second", "/d", "2"});
  // FIRST finds the existing "first". The type and data change, but the spelling and the place
  // before "second" remain.
  Change({"add", key, "/v", "FIRST", "/t", "REG_DWORD", "/d", "7", "/f"});
  EXPECT_EQ(Reg({"query", key}).out,
            "HKEY_CURRENT_USER\\Software\\Again\n    first    REG_DWORD    0x7\n    second    REG_SZ    2\n\n");
}

TEST_F(RegCommand, WrongArgumentsAreUsageErrors) {
  // 4294967296 is one above the largest REG_DWORD, and ABC has an odd number of digits, so it does
  // not make whole bytes. The others are a root, type and command that are not accepted, and /v
  // together with /ve.
  const std::vector<std::vector<std::string>> cases = {
      {"query", "HKLM\\Software"},
      {"add", "HKCU\\Software\\X", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"},
      {"add", "HKCU\\Software\\X", "/v", "n", "/t", "REG_BINARY", "/d", "ABC"},
      {"add", "HKCU\\Software\\X", "/v", "n", "/t", "REG_WHATEVER"},
      {"query", "HKCU\\Software", "/v", "a", "/ve"},
      {"frobnicate", "HKCU"},
  };
  for (const std::vector<std::string>& args : cases) {
    const qvx::test::RunResult result = Reg(args);
    // Status 2 is for wrong arguments, as against 1 for a well-formed request that fails.
    EXPECT_EQ(result.status, 2) << args[0] << " " << args.back() << ": " << result.err;
  }
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\X"}).status, 1);  // nothing was made
}

}  // namespace
