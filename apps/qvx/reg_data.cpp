/*
 * Converts registry data between stored bytes and the text used on the command line. RegDataText
 * renders bytes by type and falls back to plain hexadecimal; RegDataOfText goes the other way and
 * throws UsageError when a number or hexadecimal text does not parse. Strings pass through UTF-16
 * units in both directions, and one table serves the type names both ways.
 */
#include "reg_data.h"

#include "text_codes.h"

#include <winnls.h>
#include <winreg.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "command.h"

namespace qvx {

namespace {

struct TypeName {
  DWORD type;
  std::string_view name;
};

constexpr TypeName kTypeNames[] = {
    {REG_NONE, "REG_NONE"},           {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},         {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, "REG_LINK"},           {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

// Copies because the bytes need not be aligned for char16_t. An odd last byte is dropped: 5 bytes
// give 2 units.
std::u16string UnitsOf(const std::vector<BYTE>& data) {
  std::u16string units(data.size() / sizeof(char16_t), u'\0');
  std::memcpy(units.data(), data.data(), units.size() * sizeof(char16_t));
  return units;
}

std::vector<BYTE> BytesOf(const std::u16string& units) {
  std::vector<BYTE> bytes(units.size() * sizeof(char16_t));
  std::memcpy(bytes.data(), units.data(), bytes.size());
  return bytes;
}

std::string Hex(const std::vector<BYTE>& data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (BYTE byte : data) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string LowerHexNumber(uint64_t value) {
  // The longest result is "0x", 16 digits and the terminator, 19 characters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIx64, value);
  return text;
}

uint64_t ParseNumber(std::string_view text, uint64_t limit) {
  // A bare "0x" is too short to count as hexadecimal, so it is read as decimal and refused at the
  // x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hex ? text.substr(2) : text;
  if (digits.empty()) throw UsageError("'" + std::string(text) + "' is not a number");
  uint64_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else throw UsageError("'" + std::string(text) + "' is not a number");
    const unsigned base = hex ? 16 : 10;
    // Tested before multiplying, which could wrap around. With limit 255 and value 25, digit 5
    // gives (255 - 5) / 10 = 25 and passes, while digit 6 gives 24 and is refused. The limit must
    // be at least 15, or the subtraction itself could wrap.
    if (value > (limit - digit) / base) throw UsageError("'" + std::string(text) + "' is too large");
    value = value * base + digit;
  }
  return value;
}

std::vector<BYTE> ParseHex(std::string_view text) {
  if (text.size() % 2 != 0) throw UsageError("binary data needs two hexadecimal digits per byte");
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw UsageError("'" + std::string(text) + "' is not hexadecimal");
    };
    // The first digit is the high half: "4F" gives 4 * 16 + 15 = 79. The even length checked above
    // keeps i + 1 in range.
    bytes.push_back(BYTE(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  return bytes;
}

}  // namespace

std::string RegTypeName(DWORD type) {
  for (const TypeName& known : kTypeNames)
    if (known.type == type) return std::string(known.name);
  return std::to_string(type);
}

// Compares exactly, so "reg_sz" is not found, and neither is a number that RegTypeName gave for an
// unnamed type.
std::optional<DWORD> RegTypeOfName(std::string_view name) {
  for (const TypeName& known : kTypeNames)
    if (known.name == name) return known.type;
  return std::nullopt;
}

std::string RegDataText(DWORD type, const std::vector<BYTE>& data) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      const std::u16string units = UnitsOf(data);
      // Stops at the first zero; without one, find returns npos and the whole text is taken.
      return ToUtf8(std::u16string_view(units).substr(0, units.find(u'\0')));
    }
    case REG_MULTI_SZ: {
      // Drops the terminators of the last string and of the list, which would otherwise show as
      // empty strings: a, 0, b, 0, 0 becomes a\0b.
      std::u16string units = UnitsOf(data);
      while (!units.empty() && units.back() == u'\0') units.pop_back();
      std::string text;
      for (size_t start = 0;;) {
        const size_t end = units.find(u'\0', start);
        text += ToUtf8(std::u16string_view(units).substr(start, end - start));
        if (end == std::u16string::npos) return text;
        text += "\\0";
        start = end + 1;
      }
    }
    case REG_DWORD:
      // Data of the wrong size leaves the switch and is shown as plain hexadecimal.
      if (data.size() != 4) break;
      return LowerHexNumber(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                            uint32_t(data[3]) << 24);
    case REG_DWORD_BIG_ENDIAN:
      if (data.size() != 4) break;
      return LowerHexNumber(uint32_t(data[3]) | uint32_t(data[2]) << 8 | uint32_t(data[1]) << 16 |
                            uint32_t(data[0]) << 24);
    case REG_QWORD: {
      if (data.size() != 8) break;
      uint64_t value = 0;
      // The lowest byte is stored first, so the loop starts at the last byte and shifts the value
      // up.
      for (int i = 7; i >= 0; --i) value = value << 8 | data[size_t(i)];
      return LowerHexNumber(value);
    }
    default:
      break;
  }
  return Hex(data);
}

std::vector<BYTE> RegDataOfText(DWORD type, std::string_view text, std::string_view separator) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return BytesOf(FromUtf8(text) + u'\0');
    case REG_MULTI_SZ: {
      std::u16string units;
      // Each piece gets its own terminator and the list one more: a\0b, split at \0, becomes a, 0,
      // b, 0, 0, which is 10 bytes. Empty text skips the loop and leaves only the final zero.
      for (size_t start = 0; !text.empty();) {
        // An empty separator would match at `start` again and again without moving on, so the text
        // is then kept as one string.
        const size_t end = separator.empty() ? std::string_view::npos : text.find(separator, start);
        units += FromUtf8(text.substr(start, end - start)) + u'\0';
        if (end == std::string_view::npos) break;
        start = end + separator.size();
      }
      return BytesOf(units + u'\0');
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
      const auto value = uint32_t(ParseNumber(text, UINT32_MAX));
      const int shifts[4] = {0, 8, 16, 24}, bigShifts[4] = {24, 16, 8, 0};
      // Each entry is the shift for the byte at that place: 0x12345678 is stored as 78 56 34 12
      // for REG_DWORD and as 12 34 56 78 for the big-endian type.
      const int* order = type == REG_DWORD ? shifts : bigShifts;
      return {BYTE(value >> order[0]), BYTE(value >> order[1]), BYTE(value >> order[2]), BYTE(value >> order[3])};
    }
    case REG_QWORD: {
      const uint64_t value = ParseNumber(text, UINT64_MAX);
      std::vector<BYTE> bytes(8);
      for (size_t i = 0; i < 8; ++i) bytes[i] = BYTE(value >> (8 * i));
      return bytes;
    }
    default:
      return ParseHex(text);
  }
}

}  // namespace qvx
