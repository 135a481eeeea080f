/*
 * Checks how dates, times and locale settings become text, mostly against one fixed table of
 * English formats. At builds the input, and Date and Time ask for the size, fetch the text and cut
 * off its terminator, so that the tables of cases can compare plain strings. Refusals are tested
 * on the functions directly, where the return value and the last error can be seen. The last test
 * covers the step before formatting, in which a strftime format is translated into a picture.
 */
#include <gtest/gtest.h>
#include <winbase.h>

#include <string>

#include "base/locale_data.h"

namespace {

// Nothing is checked here, so the tests can also build times that do not exist, such as 29
// February 2003 or hour 24. Fields not set stay zero.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wDayOfWeek = 3;  // deliberately wrong: the weekday comes from the date
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  return time;
}

// Size first, then the text, as the watermark text expansion calls them.
std::u16string Date(const SYSTEMTIME& date, DWORD flags, const char16_t* picture, LCID locale = 0x0409) {
  const int size = GetDateFormatW(locale, flags, &date, picture, nullptr, 0);
  // A refusal becomes a visible text, so it shows up as a mismatch in the comparison of the case.
  if (size <= 0) return u"<failed>";
  // The filler makes a unit that the call leaves unwritten stand out in the result.
  std::u16string text(static_cast<size_t>(size), u'#');
  EXPECT_EQ(size, GetDateFormatW(locale, flags, &date, picture, text.data(), size));
  // The size counts the terminator, which would otherwise remain in the string as an extra unit
  // and break the comparison.
  text.resize(static_cast<size_t>(size - 1));
  return text;
}

std::u16string Time(const SYSTEMTIME& time, DWORD flags, const char16_t* picture, LCID locale = 0x0409) {
  const int size = GetTimeFormatW(locale, flags, &time, picture, nullptr, 0);
  if (size <= 0) return u"<failed>";
  std::u16string text(static_cast<size_t>(size), u'#');
  EXPECT_EQ(size, GetTimeFormatW(locale, flags, &time, picture, text.data(), size));
  text.resize(static_cast<size_t>(size - 1));
  return text;
}

TEST(DateFormat, PicturesAndDefaultsOfTheFixedTable) {
  // One-digit day and month, so that d and dd differ: 5 against 05.
  const SYSTEMTIME march5 = At(2004, 3, 5, 14, 7, 9);
  struct Case {
    DWORD flags;
    const char16_t* picture;
    const char16_t* text;
  };
  // A case has either a picture with flags 0 or a null picture with a flag that picks the short or
  // long default. A lone y gives the year 2004 as 4, and two quotes outside a quoted part give one
  // quote.
  const Case cases[] = {
      {0, u"dd/MM/yyyy", u"05/03/2004"},
      {DATE_SHORTDATE, nullptr, u"3/5/2004"},
      {DATE_LONGDATE, nullptr, u"Friday, March 5, 2004"},
      {0, u"dddd, MMMM dd, yyyy", u"Friday, March 05, 2004"},
      {0, u"ddd MMM d yy y", u"Fri Mar 5 04 4"},
      {0, u"'day' d 'of' M, ''yy", u"day 5 of 3, '04"},
      {0, u"yyyy-MM-dd 'at' hh", u"2004-03-05 at hh"},  // time letters are literal in a date
  };
  for (const Case& c : cases) {
    // Takes the first four units, so a picture added to the table must be at least that long.
    SCOPED_TRACE(c.picture != nullptr ? std::string(c.picture, c.picture + 4) : "default");
    EXPECT_EQ(std::u16string(c.text), Date(march5, c.flags, c.picture));
  }
  EXPECT_EQ(u"Monday, February 29, 2016", Date(At(2016, 2, 29, 0, 0, 0), DATE_LONGDATE, nullptr));
}

TEST(DateFormat, RefusesBadDatesFlagsAndBuffers) {
  // 2003 is not a leap year. The date is refused even though only the size is asked for.
  const SYSTEMTIME notLeap = At(2003, 2, 29, 0, 0, 0);
  SetLastError(0);
  EXPECT_EQ(0, GetDateFormatW(0x0409, 0, &notLeap, nullptr, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  const SYSTEMTIME date = At(2004, 3, 5, 0, 0, 0);
  // A picture and a flag that selects a default picture exclude each other.
  EXPECT_EQ(0, GetDateFormatW(0x0409, DATE_SHORTDATE, &date, u"d", nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
  // "3/5/2004" needs nine units with its terminator.
  WCHAR small[5];
  EXPECT_EQ(0, GetDateFormatW(0x0409, DATE_SHORTDATE, &date, nullptr, small, 5));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // German is refused here rather than answered with the English formats.
  EXPECT_EQ(0, GetDateFormatW(0x0407, DATE_SHORTDATE, &date, nullptr, nullptr, 0));
}

TEST(TimeFormat, PicturesFlagsAndDesignators) {
  struct Case {
    SYSTEMTIME time;
    DWORD flags;
    const char16_t* picture;
    const char16_t* text;
  };
  // On the 12-hour clock 14 becomes 2 PM and 0 becomes 12 AM. A flag that drops the seconds or
  // minutes drops their separator too, and the 24-hour flag also removes the marker.
  const Case cases[] = {
      {At(2004, 3, 5, 14, 7, 9), 0, u"HH':'mm':'ss", u"14:07:09"},
      {At(2004, 3, 5, 14, 7, 9), 0, u"h':'mm tt", u"2:07 PM"},
      {At(2004, 3, 5, 0, 5, 0), 0, u"h':'mm tt", u"12:05 AM"},
      {At(2004, 3, 5, 9, 5, 3), 0, u"hh:mm:ss t", u"09:05:03 A"},
      {At(2004, 3, 5, 9, 5, 3), 0, u"H:m:s", u"9:5:3"},
      {At(2004, 3, 5, 14, 7, 9), 0, nullptr, u"2:07:09 PM"},
      {At(2004, 3, 5, 14, 7, 9), TIME_NOSECONDS, nullptr, u"2:07 PM"},
      {At(2004, 3, 5, 14, 7, 9), TIME_NOMINUTESORSECONDS, nullptr, u"2 PM"},
      {At(2004, 3, 5, 14, 7, 9), TIME_NOTIMEMARKER, nullptr, u"2:07:09"},
      {At(2004, 3, 5, 14, 7, 9), TIME_FORCE24HOURFORMAT, nullptr, u"14:07:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture != nullptr ? std::string(c.picture, c.picture + 3) : "default");
    EXPECT_EQ(std::u16string(c.text), Time(c.time, c.flags, c.picture));
  }
  // Hours run from 0 to 23.
  SYSTEMTIME bad = At(2004, 3, 5, 24, 0, 0);
  EXPECT_EQ(0, GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &bad, nullptr, nullptr, 0));
}

TEST(LocaleInfo, CLocaleUsesTheFixedTable) {
  struct Case {
    LCTYPE type;
    const char16_t* text;
  };
  const Case cases[] = {
      {LOCALE_SSHORTDATE, u"M/d/yyyy"},   {LOCALE_SLONGDATE, u"dddd, MMMM d, yyyy"},
      {LOCALE_STIMEFORMAT, u"h:mm:ss tt"}, {LOCALE_S1159, u"AM"},
      {LOCALE_S2359, u"PM"},
  };
  for (const Case& c : cases) {
    const int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, nullptr, 0);
    // ASSERT, because the size is used to build the string below and 0 would mean a refusal.
    ASSERT_EQ(static_cast<int>(std::char_traits<char16_t>::length(c.text)) + 1, size);
    std::u16string text(static_cast<size_t>(size), u'#');
    EXPECT_EQ(size, GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, text.data(), size));
    // c_str() ends the comparison at the terminator, which text still contains.
    EXPECT_EQ(std::u16string(c.text), text.c_str());
  }
  EXPECT_EQ(0, GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x9999, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
}

// A literal letter has to be quoted in a picture, or the h in "%H h %M" would be read as an hour.
// %e has no padding and becomes d. %Z has no counterpart and vanishes, while the space before it
// stays.
TEST(LocaleInfo, LibraryFormatsBecomePictures) {
  struct Case {
    const char* format;
    const char16_t* picture;
  };
  // D_FMT and T_FMT of a few locales: de_DE, en_GB, ja_JP, en_US, fr_CA.
  const Case cases[] = {
      {"%d.%m.%Y", u"dd.MM.yyyy"},
      {"%d/%m/%y", u"dd/MM/yy"},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", u"yyyy\u5E74MM\u6708dd\u65E5"},
      {"%r", u"hh:mm:ss tt"},
      {"%H h %M", u"HH 'h' mm"},
      {"%T", u"HH:mm:ss"},
      {"%e %B %Y %Z", u"d MMMM yyyy "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The second argument is the 12-hour format that %r stands for; the case "%r" is translated
    // through it.
    EXPECT_EQ(std::u16string(c.picture), qvx::base::PictureFromStrftime(c.format, "%I:%M:%S %p"));
  }
  // A C locale by any of its names, and a locale that is not installed, give the fixed table.
  for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"})
    EXPECT_EQ(u"M/d/yyyy", qvx::base::LocaleDataFor(name).shortDate) << name;
}

}  // namespace
