// GetLocaleInfoW, GetDateFormatW and GetTimeFormatW over the user's date and time conventions.
#include <winbase.h>

#include <string>

#include "base/locale_data.h"

namespace {

using qvx::base::LocaleData;

// Returns null for an identifier that has no table, which the callers report as
// ERROR_INVALID_PARAMETER. The tables are shared statics, so callers do not own them.
const LocaleData* LocaleFor(LCID locale) {
  switch (locale) {
    case 0:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
      return &qvx::base::UserLocaleData();
    case LOCALE_INVARIANT:
    case 0x0409:  // en-US
      return &qvx::base::FixedLocaleData();
    default:
      return nullptr;
  }
}

// The published result protocol: the size with the terminator when cch is 0; otherwise the
// text and its size, or 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit.
int Deliver(const std::u16string& text, LPWSTR out, int cch) {
  // Counts the terminator, so success is never 0, even for empty text: "1/5/2024" needs 9.
  const auto needed = static_cast<int>(text.size() + 1);
  if (cch == 0) return needed;
  if (cch < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return needed;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Digits come out lowest first and are put in front. The do loop runs once even for 0, which gives
// "0". `digits` is a minimum: 2024 with two digits stays "2024".
std::u16string Number(unsigned value, unsigned digits) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  while (text.size() < digits) text.insert(text.begin(), u'0');
  return text;
}

// What a run of one picture letter stands for.
struct Field {
  enum Kind { Literal, Value, Dropped } kind;
  std::u16string text;
};
Field Value(std::u16string text) { return {Field::Value, std::move(text)}; }
const Field kLiteral{Field::Literal, {}};
const Field kDropped{Field::Dropped, {}};

// Walks a picture: quoted text ('' is a quote) and characters that are no field are literal;
// runs of one letter go to `field`. A dropped field takes the literal text written since the
// previous field along (the separator before it).
template <typename FieldOf>
std::u16string Expand(const std::u16string& picture, FieldOf field) {
  std::u16string out;
  // Length of the output just after the last field. Cutting back to it removes a dropped field's
  // separator: with seconds dropped, "h:mm:ss tt" goes from "9:05:" to "9:05" and ends as "9:05
  // AM".
  size_t afterLastField = 0;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    // Must be tested before the single quote below, which would take the first of the pair as the
    // start of quoted text.
    if (c == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'') {
      out += u'\'';
      i += 2;
      continue;
    }
    if (c == u'\'') {
      // Copies up to the closing quote, with a doubled quote inside standing for one. Without a
      // closing quote, the rest of the picture is literal.
      for (++i; i < picture.size(); ++i) {
        if (picture[i] == u'\'') {
          if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
            out += u'\'';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i];
      }
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    i += run;
    const Field value = field(c, run);
    if (value.kind == Field::Literal) {
      out.append(run, c);
      continue;
    }
    if (value.kind == Field::Dropped) {
      out.erase(afterLastField);
    } else {
      out += value.text;
    }
    afterLastField = out.size();
  }
  return out;
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(const SYSTEMTIME& date) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.wYear < 1601 || date.wYear > 30827 || date.wMonth < 1 || date.wMonth > 12 || date.wDay < 1) return false;
  const unsigned days = kDays[date.wMonth - 1] + (date.wMonth == 2 && IsLeapYear(date.wYear) ? 1 : 0);
  return date.wDay <= days;
}

// 0 = Sunday, from the date itself (the caller's wDayOfWeek is not trusted).
unsigned DayOfWeek(unsigned year, unsigned month, unsigned day) {
  static constexpr unsigned kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that the leap day ends the counted year.
  // For 5 January 2024: 2023 + 505 - 20 + 5 + 0 + 5 = 2518, and 2518 % 7 = 5, a Friday.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// A given time is returned as it stands, so the callers must check its ranges themselves.
SYSTEMTIME NowOr(const SYSTEMTIME* given) {
  SYSTEMTIME now{};
  if (given != nullptr) return *given;
  GetLocalTime(&now);
  return now;
}

}  // namespace

extern "C" int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  const LocaleData* data = LocaleFor(Locale);
  // A null buffer is accepted with a size of 0, which is how a caller asks for the length needed.
  if (data == nullptr || cchData < 0 || (cchData > 0 && lpLCData == nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  // The flag is masked off so that the switch sees the bare type; it does not change the result.
  switch (LCType & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE)) {
    case LOCALE_SSHORTDATE: return Deliver(data->shortDate, lpLCData, cchData);
    case LOCALE_SLONGDATE: return Deliver(data->longDate, lpLCData, cchData);
    case LOCALE_STIMEFORMAT: return Deliver(data->timeFormat, lpLCData, cchData);
    case LOCALE_S1159: return Deliver(data->am, lpLCData, cchData);
    case LOCALE_S2359: return Deliver(data->pm, lpLCData, cchData);
    default: return Fail(ERROR_INVALID_FLAGS);
  }
}

extern "C" int WINAPI GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat,
                                     LPWSTR lpDateStr, int cchDate) {
  const LocaleData* data = LocaleFor(Locale);
  if (data == nullptr || cchDate < 0 || (cchDate > 0 && lpDateStr == nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD kinds = dwFlags & (DATE_SHORTDATE | DATE_LONGDATE);
  // Refuses unknown flags, both kinds at once, and a kind together with an explicit picture, which
  // already decides the form.
  if ((dwFlags & ~static_cast<DWORD>(DATE_SHORTDATE | DATE_LONGDATE | LOCALE_NOUSEROVERRIDE)) != 0 ||
      kinds == (DATE_SHORTDATE | DATE_LONGDATE) || (lpFormat != nullptr && kinds != 0))
    return Fail(ERROR_INVALID_FLAGS);
  const SYSTEMTIME date = NowOr(lpDate);
  // Must come before DayOfWeek and the month names, which index arrays by month - 1.
  if (!ValidDate(date)) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string picture = lpFormat != nullptr ? std::u16string(lpFormat)
                                 : kinds == DATE_LONGDATE ? data->longDate
                                                          : data->shortDate;
  const unsigned weekday = DayOfWeek(date.wYear, date.wMonth, date.wDay);
  const std::u16string text = Expand(picture, [&](char16_t c, size_t run) {
    switch (c) {
      case u'd':
        // The run length is also the minimum width: day 5 is "5" for d and "05" for dd. Three
        // letters give the short name, four or more the full one.
        if (run <= 2) return Value(Number(date.wDay, static_cast<unsigned>(run)));
        return Value(run == 3 ? data->abbreviatedDayNames[weekday] : data->dayNames[weekday]);
      case u'M':
        if (run <= 2) return Value(Number(date.wMonth, static_cast<unsigned>(run)));
        return Value(run == 3 ? data->abbreviatedMonthNames[date.wMonth - 1] : data->monthNames[date.wMonth - 1]);
      case u'y':
        // One or two letters show the year within its century, so 2005 is "5" or "05"; longer runs
        // show the whole year.
        if (run <= 2) return Value(Number(date.wYear % 100u, static_cast<unsigned>(run)));
        return Value(Number(date.wYear, 4));
      case u'g':
        return Value(u"A.D.");
      default:
        return kLiteral;
    }
  });
  return Deliver(text, lpDateStr, cchDate);
}

extern "C" int WINAPI GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat,
                                     LPWSTR lpTimeStr, int cchTime) {
  const LocaleData* data = LocaleFor(Locale);
  if (data == nullptr || cchTime < 0 || (cchTime > 0 && lpTimeStr == nullptr)) return Fail(ERROR_INVALID_PARAMETER);
  constexpr DWORD kKnown = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT |
                           LOCALE_NOUSEROVERRIDE;
  if ((dwFlags & ~kKnown) != 0) return Fail(ERROR_INVALID_FLAGS);
  const SYSTEMTIME time = NowOr(lpTime);
  if (time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999)
    return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string picture = lpFormat != nullptr ? std::u16string(lpFormat) : data->timeFormat;
  const bool force24 = (dwFlags & TIME_FORCE24HOURFORMAT) != 0;
  const bool noMinutes = (dwFlags & TIME_NOMINUTESORSECONDS) != 0;
  // Dropping the minutes drops the seconds too: "h:mm:ss tt" at 9:05:07 leaves "9 AM".
  const bool noSeconds = noMinutes || (dwFlags & TIME_NOSECONDS) != 0;
  const bool noMarker = (dwFlags & TIME_NOTIMEMARKER) != 0;
  const std::u16string& marker = time.wHour < 12 ? data->am : data->pm;
  const std::u16string text = Expand(picture, [&](char16_t c, size_t run) {
    const unsigned digits = run >= 2 ? 2 : 1;
    switch (c) {
      case u'h':
        // On the 12-hour clock, hours 0 and 12 both show 12, and 13 shows 1. The 24-hour flag
        // makes h count from 0 to 23.
        return Value(Number(force24 ? time.wHour : (time.wHour % 12 == 0 ? 12u : time.wHour % 12u), digits));
      case u'H': return Value(Number(time.wHour, digits));
      case u'm': return noMinutes ? kDropped : Value(Number(time.wMinute, digits));
      case u's': return noSeconds ? kDropped : Value(Number(time.wSecond, digits));
      case u't':
        // The 24-hour flag drops the marker as well, since the hour is then unambiguous.
        if (noMarker || force24) return kDropped;
        // A single t takes the first character. substr from 0 is also valid on an empty marker,
        // which some locales have.
        return Value(run == 1 ? marker.substr(0, 1) : marker);
      default: return kLiteral;
    }
  });
  return Deliver(text, lpTimeStr, cchTime);
}
