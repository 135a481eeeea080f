/*
 * Builds tables of date and time pictures and names from the C library's locale data. The
 * environment names a locale, LocaleDataFor opens it, and its strftime formats go through
 * PictureFromStrftime, which has AppendLiteral quote the text between fields. The C and POSIX
 * locales, and names the library cannot open, get a built-in English table instead. The two shared
 * tables are built on first use and do not change afterwards.
 */
#include "base/locale_data.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "base/unicode.h"

namespace qvx::base {

namespace {

LocaleData MakeFixed() {
  LocaleData data;
  data.shortDate = u"M/d/yyyy";
  data.longDate = u"dddd, MMMM d, yyyy";
  data.timeFormat = u"h:mm:ss tt";
  data.am = u"AM";
  data.pm = u"PM";
  const char16_t* days[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
  const char16_t* months[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                              u"July",    u"August",   u"September", u"October", u"November", u"December"};
  for (int i = 0; i < 7; ++i) {
    data.dayNames[i] = days[i];
    data.abbreviatedDayNames[i] = data.dayNames[i].substr(0, 3);
  }
  for (int i = 0; i < 12; ++i) {
    data.monthNames[i] = months[i];
    data.abbreviatedMonthNames[i] = data.monthNames[i].substr(0, 3);
  }
  return data;
}

// The locale name that governs LC_TIME, as the C library resolves it.
std::string TimeLocaleName() {
  // The first variable that is set and not empty wins: with LC_ALL empty, LC_TIME unset and
  // LANG=de_DE.UTF-8, the result is de_DE.UTF-8.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  return "C";
}

bool IsCLocale(const std::string& name) {
  // rfind from position 0 tests the prefix alone, so C.UTF-8 counts as the C locale.
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Text of the locale in its own character set: UTF-8, or single bytes taken as Latin-1.
std::u16string LocaleText(const char* text, bool utf8) {
  if (utf8) return FromUtf8(text);
  std::u16string wide;
  // Goes through unsigned char because a signed char would extend its sign: 0xE9 must become
  // U+00E9, not U+FFE9.
  for (const char* at = text; *at != '\0'; ++at) wide += static_cast<char16_t>(static_cast<unsigned char>(*at));
  return wide;
}

// Quotes ASCII letters, which a picture could read as fields, and leaves other characters bare: "
// de " becomes " 'de' ". The quotes open and close where a run of letters begins and ends.
void AppendLiteral(std::u16string& picture, const std::u16string& text) {
  bool quoting = false;
  for (char16_t c : text) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'';
    if (letter != quoting) {
      picture += u'\'';
      quoting = letter;
    }
    if (c == u'\'') picture += u'\'';
    picture += c;
  }
  if (quoting) picture += u'\'';
}

// The long date picture in the order of the short one: day first, month first or year first.
std::u16string LongDateFor(const std::u16string& shortDate) {
  // A missing letter gives npos, the largest size_t, and so counts as last. "dd.MM.yyyy" has the
  // day at 0, the month at 3 and the year at 6, so the day goes first.
  const size_t day = shortDate.find(u'd');
  const size_t month = shortDate.find(u'M');
  const size_t year = shortDate.find(u'y');
  if (year < day && year < month) return u"yyyy MMMM d, dddd";
  if (day < month) return u"dddd, d MMMM yyyy";
  return u"dddd, MMMM d, yyyy";
}

}  // namespace

LocaleData LocaleDataFor(const std::string& name) {
  if (IsCLocale(name)) return MakeFixed();
  // LC_CTYPE is needed beside LC_TIME because CODESET belongs to it.
  locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), nullptr);
  if (locale == nullptr) return MakeFixed();
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  LocaleData data;
  const std::string ampm = nl_langinfo_l(T_FMT_AMPM, locale);
  data.shortDate = PictureFromStrftime(nl_langinfo_l(D_FMT, locale), ampm);
  data.longDate = LongDateFor(data.shortDate);
  data.timeFormat = PictureFromStrftime(nl_langinfo_l(T_FMT, locale), ampm);
  data.am = LocaleText(nl_langinfo_l(AM_STR, locale), utf8);
  data.pm = LocaleText(nl_langinfo_l(PM_STR, locale), utf8);
  for (int i = 0; i < 7; ++i) {
    data.dayNames[i] = LocaleText(nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), locale), utf8);
    data.abbreviatedDayNames[i] = LocaleText(nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), locale), utf8);
  }
  for (int i = 0; i < 12; ++i) {
    data.monthNames[i] = LocaleText(nl_langinfo_l(static_cast<nl_item>(MON_1 + i), locale), utf8);
    data.abbreviatedMonthNames[i] = LocaleText(nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), locale), utf8);
  }
  // Comes last because the strings nl_langinfo_l returns belong to the locale; by now they have
  // all been copied or converted.
  freelocale(locale);
  return data;
}

std::u16string PictureFromStrftime(const std::string& format, const std::string& ampmFormat) {
  std::u16string picture;
  std::string literal;
  auto flush = [&] {
    AppendLiteral(picture, FromUtf8(literal));
    literal.clear();
  };
  for (size_t i = 0; i < format.size(); ++i) {
    // A lone % at the very end has no conversion to introduce and stays literal text.
    if (format[i] != '%' || i + 1 == format.size()) {
      literal += format[i];
      continue;
    }
    char conversion = format[++i];
    // Flags and widths (%-d, %0e, %Ey) change nothing the picture can say.
    while ((conversion == '-' || conversion == '_' || conversion == '0' || conversion == '^' || conversion == '#' ||
            conversion == 'E' || conversion == 'O') && i + 1 < format.size())
      conversion = format[++i];
    const char16_t* piece = nullptr;
    switch (conversion) {
      case 'd': piece = u"dd"; break;
      case 'e': piece = u"d"; break;
      case 'm': piece = u"MM"; break;
      case 'y': piece = u"yy"; break;
      case 'Y': piece = u"yyyy"; break;
      case 'b': case 'h': piece = u"MMM"; break;
      case 'B': piece = u"MMMM"; break;
      case 'a': piece = u"ddd"; break;
      case 'A': piece = u"dddd"; break;
      case 'H': piece = u"HH"; break;
      case 'k': piece = u"H"; break;
      case 'I': piece = u"hh"; break;
      case 'l': piece = u"h"; break;
      case 'M': piece = u"mm"; break;
      case 'S': piece = u"ss"; break;
      case 'p': case 'P': piece = u"tt"; break;
      case 'T': piece = u"HH:mm:ss"; break;
      case 'R': piece = u"HH:mm"; break;
      case 'D': piece = u"MM/dd/yy"; break;
      case 'F': piece = u"yyyy-MM-dd"; break;
      case 'r':
        flush();
        // The 12-hour format is a strftime format too, so a nested call converts it. That call
        // gets an empty format for %r, which bounds the recursion; a format that names %r itself
        // is skipped.
        if (ampmFormat.find("%r") == std::string::npos) picture += PictureFromStrftime(ampmFormat, "");
        continue;
      case 'n': literal += '\n'; continue;
      case 't': literal += '\t'; continue;
      case '%': literal += '%'; continue;
      default: continue;  // zones, week numbers and the like have no picture
    }
    // Pending literal text must go out before the field to keep the order: "%d.%m.%Y" becomes
    // "dd.MM.yyyy". Conversions without a piece have already continued the loop.
    flush();
    picture += piece;
  }
  flush();
  return picture;
}

const LocaleData& FixedLocaleData() {
  static const LocaleData data = MakeFixed();
  return data;
}

const LocaleData& UserLocaleData() {
  // The environment is read once, on the first call; a later change to it is not seen.
  static const LocaleData data = LocaleDataFor(TimeLocaleName());
  return data;
}

}  // namespace qvx::base
