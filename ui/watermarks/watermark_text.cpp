/*
 * Expands watermark text by copying literal runs and replacing delimited variables with current
 * values. ExpandWatermarkText scans the source from left to right and hands each delimited piece
 * to ExpandVariable, which finds the first matching token and lets one of the Append helpers fetch
 * its value. The helpers share one buffer and its running length through Result, and append either
 * a whole value or nothing. The caller's output is written only after the entire text has
 * expanded, so a failure leaves no partial text there. ValidateWatermarkText runs the same path
 * into a scratch buffer.
 */
#include "watermark_text.h"

#include <winbase.h>
#include <wingdi.h>
#include <winnls.h>
#include <winspool.h>
#include <winuser.h>

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "module_state.h"
#include "panelkit_ids.h"
#include "private_escape.h"

namespace panelkit {

namespace {

constexpr WCHAR kDefaultDelimiter = u'%';
constexpr int kComputerNameCapacity = 16;
constexpr int kUserNameCapacity = 2048;

// The variables in the order they are tried; the first match wins.
constexpr std::array<UINT, 12> kVariableTokens = {
    IDS_VAR_USERNAME, IDS_VAR_DATESHORT, IDS_VAR_DATELONG,   IDS_VAR_DATEDDMMYYYY, IDS_VAR_TIME,     IDS_VAR_TIMEMIL,
    IDS_VAR_TIMEHRMN, IDS_VAR_PAGENUMBER, IDS_VAR_HOSTNAME, IDS_VAR_PRINTER,      IDS_VAR_MODELNAME, IDS_VAR_PERCENT,
};

int TextLength(const WCHAR* text) { return lstrlenW(text); }

// The text of a string-table entry; empty when it is missing.
std::u16string LoadText(UINT id) {
  const WCHAR* text = nullptr;
  // With a buffer size of 0, LoadStringW returns a pointer to the resource text itself. That text
  // need not be terminated, so the returned length decides how much is copied.
  const int length = LoadStringW(ModuleInstance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  return std::u16string(text, static_cast<size_t>(length));
}

// The percent text of string 172, "%" when the entry is empty.
std::u16string PercentText() {
  std::u16string percent = LoadText(IDS_VAR_DELIMITER);
  // Callers may rely on a non-empty result; ExpandWatermarkText takes its first character without
  // a check.
  if (percent.empty()) percent = std::u16string(1, kDefaultDelimiter);
  return percent;
}

// The result under construction: a buffer of kExpansionCapacity characters and its length.
struct Result {
  // Both pointers belong to the caller, so each append moves the caller's length forward directly.
  WCHAR* text;
  int* length;
};

// A literal run or the percent text: copied only when it fits with the terminator.
bool AppendLiteral(const Result& result, const WCHAR* text, int count) {
  // A literal may fill the buffer completely: at length 2040, 7 more characters and the terminator
  // make exactly 2048 and pass, while 8 are refused.
  if (*result.length + count + 1 > kExpansionCapacity) return false;
  std::char_traits<char16_t>::copy(result.text + *result.length, text, static_cast<size_t>(count));
  *result.length += count;
  result.text[*result.length] = 0;
  return true;
}

// A variable's value: appended only when the result with it and a terminator stays below the
// capacity, and only when there is text to append.
bool AppendValue(const Result& result, const WCHAR* value, int count) {
  // One character stricter than for literals: at length 2040, a value of 6 passes (2047) and one
  // of 7 is refused (2048). An empty value counts as a failure, which makes the variable
  // unresolved.
  if (count <= 0 || *result.length + count + 1 >= kExpansionCapacity) return false;
  return AppendLiteral(result, value, count);
}

bool AppendValue(const Result& result, const std::u16string& value) {
  return AppendValue(result, value.data(), static_cast<int>(value.size()));
}

using DateTimeFormatter = int(WINAPI*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

// A locale date or time format: asked once for the size and once into a buffer of that size.
bool AppendFormatted(const Result& result, DateTimeFormatter format, DWORD flags, const WCHAR* picture,
                     const SYSTEMTIME* time) {
  // The date and time functions share this signature, so one helper serves both. The returned size
  // includes the terminator, which is why the length is measured again before appending.
  const int size = format(LOCALE_USER_DEFAULT, flags, time, picture, nullptr, 0);
  if (size <= 0) return false;
  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[static_cast<size_t>(size)]);
  if (buffer == nullptr) return false;
  const int written = format(LOCALE_USER_DEFAULT, flags, time, picture, buffer.get(), size);
  if (written <= 0) return false;
  return AppendValue(result, buffer.get(), TextLength(buffer.get()));
}

// The owner of the job being printed: the rendering plug-in names the job, the spooler its owner.
bool AppendJobOwner(const Result& result, HANDLE printer, HDC hdc) {
  if (hdc == nullptr) return false;
  // The job number comes from the device context, so without one, or with a result of 0 or less,
  // the owner cannot be found.
  const int jobId = ExtEscape(hdc, ESCAPE_JOB_ID, 0, nullptr, 0, nullptr);
  if (jobId <= 0) return false;
  DWORD needed = 0;
  // This call is expected to fail and only reports the bytes needed. If it fails for another
  // reason, needed stays too small for the structure and the next test stops here.
  GetJobW(printer, static_cast<DWORD>(jobId), 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return false;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]);
  if (info == nullptr) return false;
  if (!GetJobW(printer, static_cast<DWORD>(jobId), 1, info.get(), needed, &needed)) return false;
  // The owner string lies inside the info buffer, so it must be appended before that buffer is
  // released.
  const WCHAR* owner = reinterpret_cast<const JOB_INFO_1W*>(info.get())->pUserName;
  if (owner == nullptr) return false;
  return AppendValue(result, owner, TextLength(owner));
}

bool AppendProcessUser(const Result& result) {
  std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[kUserNameCapacity]);
  if (name == nullptr) return false;
  DWORD size = kUserNameCapacity;
  if (!GetUserNameW(name.get(), &size)) return false;
  return AppendValue(result, name.get(), TextLength(name.get()));
}

bool AppendComputerName(const Result& result) {
  WCHAR name[kComputerNameCapacity] = {};
  DWORD size = kComputerNameCapacity;
  if (!GetComputerNameW(name, &size)) return false;
  return AppendValue(result, name, TextLength(name));
}

// The printer's name or its driver's name, from the spooler's level-2 information.
bool AppendPrinterField(const Result& result, HANDLE printer, bool driverName) {
  DWORD needed = 0;
  // Same two-step query as for the job: size first, then the data, whose strings also point into
  // the buffer.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[needed]);
  if (info == nullptr) return false;
  if (!GetPrinterW(printer, 2, info.get(), needed, &needed)) return false;
  const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.get());
  const WCHAR* value = driverName ? printerInfo->pDriverName : printerInfo->pPrinterName;
  if (value == nullptr) return false;
  return AppendValue(result, value, TextLength(value));
}

bool AppendPageNumber(const Result& result, int pageNumber) {
  char digits[16];
  // Sixteen characters hold any 32-bit int, the longest being "-2147483648" with 11 characters and
  // a terminator.
  const int count = std::snprintf(digits, sizeof(digits), "%d", pageNumber);
  WCHAR text[16];
  for (int i = 0; i < count; ++i) text[i] = static_cast<WCHAR>(digits[i]);
  return AppendValue(result, text, count);
}

// Maps a matched token to its source of data. All date and time cases format the same time
// argument, so they agree within one text.
bool AppendVariableValue(UINT token, const Result& result, HANDLE printer, HDC hdc, ExpandMode mode, int pageNumber,
                         const SYSTEMTIME* time) {
  switch (token) {
    case IDS_VAR_USERNAME:
      // Check mode accepts the variable without looking up a name and appends nothing, so the
      // checked length does not include it.
      if (mode == ExpandCheck) return true;
      // Printing takes the name from the job, other modes from the account the code runs under.
      return mode == ExpandPrint ? AppendJobOwner(result, printer, hdc) : AppendProcessUser(result);
    case IDS_VAR_DATESHORT:
      return AppendFormatted(result, GetDateFormatW, DATE_SHORTDATE, nullptr, time);
    case IDS_VAR_DATELONG:
      return AppendFormatted(result, GetDateFormatW, DATE_LONGDATE, nullptr, time);
    case IDS_VAR_DATEDDMMYYYY:
      // An explicit picture requires flags without a predefined format, hence 0 here.
      return AppendFormatted(result, GetDateFormatW, 0, u"dd/MM/yyyy", time);
    case IDS_VAR_TIME:
      return AppendFormatted(result, GetTimeFormatW, 0, nullptr, time);
    case IDS_VAR_TIMEMIL:
      return AppendFormatted(result, GetTimeFormatW, 0, u"HH':'mm':'ss", time);
    case IDS_VAR_TIMEHRMN:
      return AppendFormatted(result, GetTimeFormatW, 0, u"h':'mm tt", time);
    case IDS_VAR_PAGENUMBER:
      return AppendPageNumber(result, pageNumber);
    case IDS_VAR_HOSTNAME:
      return AppendComputerName(result);
    case IDS_VAR_PRINTER:
      return AppendPrinterField(result, printer, false);
    case IDS_VAR_MODELNAME:
      return AppendPrinterField(result, printer, true);
    case IDS_VAR_PERCENT:
      return AppendValue(result, PercentText());
    default:
      return false;
  }
}

// Returns null at the terminator, so a search may start on the terminator itself, as it does when
// a delimiter is the last character.
const WCHAR* FindDelimiter(const WCHAR* from, WCHAR delimiter) {
  for (; *from != 0; ++from) {
    if (*from == delimiter) return from;
  }
  return nullptr;
}

const WCHAR* FindSpace(const WCHAR* from) { return FindDelimiter(from, u' '); }

}  // namespace

bool MatchVariableName(UINT stringId, const WCHAR* source, int length) {
  if (source == nullptr || length < 0 || length >= kExpansionCapacity) return false;
  const std::u16string token = LoadText(stringId);
  // An empty token would be the beginning of every source and hide the variables after it.
  if (token.empty()) return false;
  const int sourceLength = TextLength(source);
  const int tokenLength = static_cast<int>(token.size());
  // Ensures that the comparison below, which reads tokenLength characters of source, stays inside
  // the text.
  if (sourceLength < tokenLength || length > sourceLength) return false;
  // Only the beginning is compared: a token "%Username%" matches "%USERNAME% copy" on its first 10
  // characters. The length argument is only checked for range and does not take part in the
  // comparison.
  return CompareStringOrdinal(source, tokenLength, token.data(), tokenLength, TRUE) == CSTR_EQUAL;
}

bool ExpandVariable(HANDLE printer, HDC hdc, const WCHAR* source, int length, WCHAR* result, int* resultLength,
                    ExpandMode mode, int pageNumber, const SYSTEMTIME* localTime) {
  if (source == nullptr || result == nullptr || resultLength == nullptr || localTime == nullptr) return false;
  for (const UINT token : kVariableTokens) {
    if (MatchVariableName(token, source, length)) {
      // The first match settles the result; when its value cannot be had, later tokens are not
      // tried.
      return AppendVariableValue(token, Result{result, resultLength}, printer, hdc, mode, pageNumber, localTime);
    }
  }
  return false;
}

bool ExpandWatermarkText(HANDLE printer, HDC hdc, const WCHAR* source, int pageNumber, const SYSTEMTIME* localTime,
                         ExpandMode mode, WCHAR* output, DWORD* capacity) {
  if (source == nullptr || capacity == nullptr || printer == nullptr) return false;
  const int sourceLength = TextLength(source);
  if (localTime == nullptr || sourceLength >= kExpansionCapacity) {
    *capacity = 0;
    return false;
  }
  const std::u16string percent = PercentText();
  // Only the first character of the percent text delimits variables, though a doubled delimiter
  // inserts the whole text.
  const WCHAR delimiter = percent.front();

  std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[kExpansionCapacity]);
  if (buffer == nullptr) {
    *capacity = 0;
    return false;
  }
  buffer[0] = 0;
  int length = 0;
  const Result result{buffer.get(), &length};

  const WCHAR* rest = source;
  bool expanded = true;
  while (expanded && *rest != 0) {
    const WCHAR* opening = FindDelimiter(rest, delimiter);
    if (opening == nullptr) {
      expanded = AppendLiteral(result, rest, TextLength(rest));
      break;
    }
    // The text before the delimiter may be empty; appending 0 characters succeeds while there is
    // room for the terminator.
    if (!AppendLiteral(result, rest, static_cast<int>(opening - rest))) {
      expanded = false;
      break;
    }
    const WCHAR* closing = FindDelimiter(opening + 1, delimiter);
    if (closing == nullptr) {
      // A lone delimiter: the preview drops it with the text up to the next space.
      if (mode != ExpandPreview) {
        expanded = false;
        break;
      }
      // The space goes too: "Draft 5% net" previews as "Draft 5net". Without a later space, the
      // rest of the text is dropped and the expansion still succeeds.
      const WCHAR* space = FindSpace(opening + 1);
      if (space == nullptr) break;
      rest = space + 1;
      continue;
    }
    // Two delimiters in a row stand for the percent text: with "%", "50%% off" becomes "50% off".
    if (closing == opening + 1) {
      expanded = AppendLiteral(result, percent.data(), static_cast<int>(percent.size()));
    } else {
      const int variableLength = static_cast<int>(closing - opening) + 1;
      // The variable's opening delimiter and name must fit before it is looked up.
      if (length + (variableLength - 1) + 1 > kExpansionCapacity) {
        expanded = false;
        break;
      }
      if (!ExpandVariable(printer, hdc, opening, variableLength, buffer.get(), &length, mode, pageNumber,
                          localTime)) {
        // A failed variable has appended nothing, so the preview simply continues behind its
        // closing delimiter; other modes leave the loop.
        expanded = mode == ExpandPreview;
      }
    }
    rest = closing + 1;
  }

  if (!expanded) {
    *capacity = 0;
    return false;
  }
  // The size includes the terminator, so an empty source needs 1.
  const DWORD needed = static_cast<DWORD>(length) + 1;
  // Too small an output is not a failure: the call succeeds without copying and reports the size,
  // so a caller can ask first and allocate afterwards.
  if (output != nullptr && *capacity >= needed) {
    std::char_traits<char16_t>::copy(output, buffer.get(), needed);
  }
  *capacity = needed;
  return true;
}

bool ValidateWatermarkText(HANDLE printer, HDC hdc, const WCHAR* text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::unique_ptr<WCHAR[]> scratch(new (std::nothrow) WCHAR[kExpansionCapacity]);
  if (scratch == nullptr) return false;
  DWORD capacity = kExpansionCapacity;
  // The scratch buffer has the full expansion capacity, so an expansion that succeeds fits in it;
  // its text is discarded and only the outcome matters. A null text fails inside the call.
  return ExpandWatermarkText(printer, hdc, text, 1, &now, ExpandCheck, scratch.get(), &capacity);
}

}  // namespace panelkit
