// The user's date and time conventions: pictures in the platform's syntax and the names they
// use, from the C library's LC_TIME locale, with the fixed table of the C/POSIX locale.
#pragma once

#include <string>

namespace qvx::base {

struct LocaleData {
  std::u16string shortDate;  // e.g. "M/d/yyyy"
  std::u16string longDate;   // e.g. "dddd, MMMM d, yyyy"
  std::u16string timeFormat; // e.g. "h:mm:ss tt"
  std::u16string am;
  std::u16string pm;
  std::u16string dayNames[7];  // Sunday first
  std::u16string abbreviatedDayNames[7];
  std::u16string monthNames[12];
  std::u16string abbreviatedMonthNames[12];
};

// The fixed table (the C locale, and the en-US identifier 0x0409).
const LocaleData& FixedLocaleData();
// The conventions of a named C library locale.
LocaleData LocaleDataFor(const std::string& name);
// The locale that LC_ALL, LC_TIME or LANG name; the fixed table for C, POSIX, an unset or an
// unknown locale.
const LocaleData& UserLocaleData();

// A strftime format as a picture: %d -> dd, %m -> MM, %Y -> yyyy, %H -> HH, %I -> hh, %p -> tt,
// ...; literal letters are quoted so they stay literal.
std::u16string PictureFromStrftime(const std::string& format, const std::string& ampmFormat);

}  // namespace qvx::base
