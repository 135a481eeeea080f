/*
 * Checks the user name, computer name and clock calls against values obtained another way: an
 * environment variable, gethostname and the C library's time functions. The name calls use their
 * size argument both as input and as output. A successful user name call counts the terminator in
 * that size, while a successful computer name call leaves it out.
 */
#include <gtest/gtest.h>
#include <lmcons.h>
#include <unistd.h>
#include <winbase.h>

#include <cstdlib>
#include <string>

namespace {

class UserNameTest : public testing::Test {
 protected:
  // The second letter takes two bytes in UTF-8 but one unit in UTF-16 and in the ANSI code page. A
  // size of 7, six characters and the terminator, therefore shows that UTF-8 bytes are not what is
  // counted.
  void SetUp() override { setenv("QVX_USER", "J\xC3\xBCrgen", 1); }
  void TearDown() override { unsetenv("QVX_USER"); }
};

TEST_F(UserNameTest, WideNameCountsTheTerminatorAndReportsTheNeededSize) {
  WCHAR buffer[UNLEN + 1];
  DWORD size = 3;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(7u, size);

  size = 6;  // one short: the terminator needs its place too
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  EXPECT_EQ(7u, size);

  // No new size is set here: the failed call above left 7 in it, which is exactly enough.
  EXPECT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(std::u16string(u"J\u00FCrgen"), buffer);
  EXPECT_EQ(7u, size);
}

TEST_F(UserNameTest, AnsiNameIsInTheAnsiCodePage) {
  char buffer[2048];
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetUserNameA(buffer, &size));
  EXPECT_STREQ("J\xFCrgen", buffer);
  EXPECT_EQ(7u, size);

  DWORD none = 0;
  EXPECT_FALSE(GetUserNameA(nullptr, &none));
  EXPECT_EQ(7u, none);
}

TEST(ComputerName, IsTheShortHostNameWithinTheLimit) {
  char host[256] = {};
  ASSERT_EQ(0, gethostname(host, sizeof host - 1));
  std::string expected(host);
  // Without a dot find gives npos, and the first substr then keeps the whole name.
  expected = expected.substr(0, expected.find('.')).substr(0, MAX_COMPUTERNAME_LENGTH);

  char ansi[MAX_COMPUTERNAME_LENGTH + 2];
  DWORD size = sizeof ansi;
  ASSERT_TRUE(GetComputerNameA(ansi, &size));
  EXPECT_EQ(expected, ansi);
  // On success the length excludes the terminator.
  EXPECT_EQ(expected.size(), size);

  WCHAR wide[MAX_COMPUTERNAME_LENGTH + 1];
  size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(wide, &size));
  EXPECT_EQ(expected.size(), size);
  EXPECT_EQ(std::u16string(expected.begin(), expected.end()), wide);
}

TEST(ComputerName, TooSmallBufferOverflowsWithTheNeededSize) {
  WCHAR wide[1];
  DWORD size = 1;
  SetLastError(0);
  EXPECT_FALSE(GetComputerNameW(wide, &size));
  EXPECT_EQ(static_cast<DWORD>(ERROR_BUFFER_OVERFLOW), GetLastError());
  DWORD probe = MAX_COMPUTERNAME_LENGTH + 1;
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
  ASSERT_TRUE(GetComputerNameW(name, &probe));
  // The successful call leaves the length without the terminator and the failed one the size with
  // it, hence the difference of one.
  EXPECT_EQ(probe + 1, size);
}

TEST(Clock, LocalAndSystemTimeAgreeWithTheCLibrary) {
  SYSTEMTIME local{};
  SYSTEMTIME utc{};
  const time_t before = time(nullptr);
  GetLocalTime(&local);
  GetSystemTime(&utc);
  tm parts{};
  gmtime_r(&before, &parts);
  // The C library counts years from 1900 and months from 0, whereas SYSTEMTIME holds the full year
  // and months from 1.
  EXPECT_EQ(parts.tm_year + 1900, utc.wYear);
  EXPECT_EQ(parts.tm_mon + 1, utc.wMonth);
  EXPECT_EQ(parts.tm_wday, utc.wDayOfWeek);
  EXPECT_LT(utc.wMilliseconds, 1000);
  localtime_r(&before, &parts);
  EXPECT_EQ(parts.tm_mday, local.wDay);
  EXPECT_EQ(parts.tm_hour, local.wHour);
}

}  // namespace
