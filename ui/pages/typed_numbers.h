// What the watermark dialogs accept in their number boxes, and how they read them.
#pragma once

#include <string>
#include <string_view>

namespace panelkit {

// Every character a decimal digit or a minus sign (an empty text is one).
bool IsTextOfDigits(std::u16string_view text);
// Digits with at most one minus sign, which comes first; a minus sign alone is not one.
bool IsSignedWholeNumber(std::u16string_view text);
// Not empty; digits, at most one '.', and at most one minus sign, which comes first. "-", "."
// and "-." pass.
bool IsDecimalNumber(std::u16string_view text);

// The leading number: an optional sign, then digits (and for the decimal form a fraction);
// parsing stops at the first other character, and a text without one reads as 0.
long ParseLeadingInteger(std::u16string_view text);
double ParseLeadingDecimal(std::u16string_view text);

std::u16string FormatWhole(long value);
// One decimal, as the offsets are shown ("%.1f").
std::u16string FormatOneDecimal(double value);

}  // namespace panelkit
