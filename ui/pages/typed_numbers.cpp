/*
 * Checks and converts the text of number boxes without using the program's locale. The three Is
 * functions judge the whole text, while the Parse functions read only its leading number through
 * LeadingNumber and never report an error, so a caller that must reject bad input needs both. The
 * Format functions turn a value back into box text.
 */
#include "typed_numbers.h"

#include <charconv>
#include <string>

namespace panelkit {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The leading digits and (when wanted) fraction after an optional sign, as 8-bit text; the sign
// goes to *negative.
std::string LeadingNumber(std::u16string_view text, bool fraction, bool* negative) {
  // For "-12.5x" this gives "12.5" with the fraction and "12" without it, and sets *negative in
  // both cases.
  std::string number;
  size_t at = 0;
  *negative = at < text.size() && text[at] == u'-';
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  while (at < text.size() && IsDigit(text[at])) number.push_back(static_cast<char>(text[at++]));
  if (fraction && at < text.size() && text[at] == u'.') {
    number.push_back(static_cast<char>(text[at++]));
    while (at < text.size() && IsDigit(text[at])) number.push_back(static_cast<char>(text[at++]));
  }
  return number;
}

std::u16string Wide(const char* text) {
  std::u16string wide;
  for (; *text != 0; ++text) wide.push_back(static_cast<char16_t>(*text));
  return wide;
}

}  // namespace

bool IsTextOfDigits(std::u16string_view text) {
  for (char16_t c : text)
    if (!IsDigit(c) && c != u'-') return false;
  return true;
}

bool IsSignedWholeNumber(std::u16string_view text) {
  // first is where the digits must begin. An empty text (0 of 0) and a lone "-" (1 of 1) both have
  // nothing left there and are refused.
  const size_t first = !text.empty() && text[0] == u'-' ? 1 : 0;
  if (first == text.size()) return false;
  for (size_t i = first; i < text.size(); ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

bool IsDecimalNumber(std::u16string_view text) {
  if (text.empty()) return false;
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'-' && i == 0) continue;
    if (c == u'.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Locale-independent throughout: a program's locale must not turn the point into a comma.
long ParseLeadingInteger(std::u16string_view text) {
  bool negative = false;
  const std::string digits = LeadingNumber(text, false, &negative);
  // from_chars leaves value untouched when there are no digits or the number does not fit a long,
  // so both read as 0.
  long value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return negative ? -value : value;
}

double ParseLeadingDecimal(std::u16string_view text) {
  bool negative = false;
  std::string digits = LeadingNumber(text, true, &negative);
  // ".5" is parsed as "0.5", and a lone "." as "0.", which gives 0.
  if (!digits.empty() && digits[0] == '.') digits.insert(digits.begin(), '0');
  double value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  return negative ? -value : value;
}

std::u16string FormatWhole(long value) { return Wide(std::to_string(value).c_str()); }

std::u16string FormatOneDecimal(double value) {
  // The largest double needs 309 digits, a sign, the point and one decimal, 312 characters in all,
  // so the conversion always fits. to_chars writes no terminator; the byte held back from it takes
  // one.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 1);
  *result.ptr = 0;
  return Wide(buffer);
}

}  // namespace panelkit
