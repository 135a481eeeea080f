/*
 * Gives the settings record a text form: a table of named fields through which values are listed,
 * formatted and set. The table is put together on first use from constant lists, one or more per
 * struct, whose kinds are checked against the members' types at compile time; nested structs are
 * flattened into dotted names. Reading copies a field's bytes out and formats them by kind.
 * Setting encodes the text, tries it on a copy of the record and lets validation judge it, so the
 * record changes only when the value is accepted.
 */
#include "devmode_fields.h"

#include "escaped_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>
#include <system_error>
#include <type_traits>

#include "command.h"
#include "devmode_validation.h"
#include "text_codes.h"

namespace qvx {

namespace {

// One member of a record, relative to that record.
struct Member {
  std::string_view name;
  FieldKind kind;
  size_t offset;
  size_t size;
  std::string_view validValues;  // empty: every value of the kind
};

// Tells whether a member's C++ type can be read and written as the given kind. Read and Encode
// work on raw bytes, so a wrong width would spill into the next member. An enum has to be stored
// as a DWORD and counts as U32; I32 and Bool share LONG and differ in the values they take.
template <typename T>
constexpr bool KindFits(FieldKind kind) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_enum_v<V>) {
    return kind == FieldKind::U32 && std::is_same_v<std::underlying_type_t<V>, DWORD>;
  } else {
    switch (kind) {
      case FieldKind::Text:
        return std::is_array_v<V> && std::is_same_v<std::remove_extent_t<V>, WCHAR>;
      case FieldKind::U8:
        return std::is_same_v<V, BYTE>;
      case FieldKind::U16:
        return std::is_same_v<V, WORD>;
      case FieldKind::U32:
        return std::is_same_v<V, DWORD>;
      case FieldKind::I32:
      case FieldKind::Bool:
        return std::is_same_v<V, LONG>;
      case FieldKind::F64:
        return std::is_same_v<V, double>;
    }
    return false;
  }
}

// Evaluated at compile time: on a mismatch the throw is reached, the initializer is no longer a
// constant and the build stops. Nothing is thrown at run time.
template <typename T>
consteval Member Checked(Member member) {
  if (!KindFits<T>(member.kind)) throw "the field's kind does not match its member's type";
  return member;
}

// The member's own name becomes the field's name, so renaming a struct member also renames the
// field that SetField looks up and the listing prints.
#define QVX_MEMBER(Record, member, kind, valid) \
  Checked<decltype(Record::member)>(Member{#member, FieldKind::kind, offsetof(Record, member), sizeof(Record::member), valid})

// The ranges are text for messages; SetField leaves the decision to ValidateDevmode. A range
// changed there has to be changed here too, or the message misleads.
constexpr Member kWatermarkMembers[] = {
    QVX_MEMBER(WatermarkSpec, name, Text, ""),
    QVX_MEMBER(WatermarkSpec, text, Text, ""),
    QVX_MEMBER(WatermarkSpec, angle, F64, "-180 to 180"),
    QVX_MEMBER(WatermarkSpec, color, U32, ""),
    QVX_MEMBER(WatermarkSpec, fontFace, Text, ""),
    QVX_MEMBER(WatermarkSpec, fontSize, I32, ""),
    QVX_MEMBER(WatermarkSpec, fontStyle, U32, "0 to 3"),
    QVX_MEMBER(WatermarkSpec, effects, U32, "0 to 7"),
    QVX_MEMBER(WatermarkSpec, intensity, U16, "1 to 100"),
    QVX_MEMBER(WatermarkSpec, position, U32, "0 to 8"),
    QVX_MEMBER(WatermarkSpec, unitsInches, U8, "0 and 1"),
    QVX_MEMBER(WatermarkSpec, offsetVertical, F64, ""),
    QVX_MEMBER(WatermarkSpec, offsetHorizontal, F64, ""),
    QVX_MEMBER(WatermarkSpec, charSet, U32, ""),
    QVX_MEMBER(WatermarkSpec, dynamicText, Bool, ""),
};

constexpr Member kFaxCoverMembers[] = {
    QVX_MEMBER(FaxCoverInfo, recipientFax, Text, ""),
    QVX_MEMBER(FaxCoverInfo, stationId, Text, ""),
    QVX_MEMBER(FaxCoverInfo, resolution, U16, "0"),
    QVX_MEMBER(FaxCoverInfo, sendCoverPage, Bool, ""),
    QVX_MEMBER(FaxCoverInfo, recipientName, Text, ""),
    QVX_MEMBER(FaxCoverInfo, senderName, Text, ""),
    QVX_MEMBER(FaxCoverInfo, senderCompany, Text, ""),
    QVX_MEMBER(FaxCoverInfo, senderAddress, Text, ""),
    QVX_MEMBER(FaxCoverInfo, reservedText, Text, ""),
    QVX_MEMBER(FaxCoverInfo, senderFax, Text, ""),
    QVX_MEMBER(FaxCoverInfo, senderVoice, Text, ""),
    QVX_MEMBER(FaxCoverInfo, senderEmail, Text, ""),
    QVX_MEMBER(FaxCoverInfo, comments, Text, ""),
    QVX_MEMBER(FaxCoverInfo, coverParts, U32, "0 to 7"),
};

constexpr Member kColorMembers[] = {
    QVX_MEMBER(ColorSettings, correction, U32, "0 to 3"),
    QVX_MEMBER(ColorSettings, rgbImages, U32, "0 to 4"),
    QVX_MEMBER(ColorSettings, rgbText, U32, "0 to 4"),
    QVX_MEMBER(ColorSettings, rgbGraphics, U32, "0 to 4"),
    QVX_MEMBER(ColorSettings, cmykImages, U32, "0 to 4"),
    QVX_MEMBER(ColorSettings, cmykText, U32, "0 to 4"),
    QVX_MEMBER(ColorSettings, cmykGraphics, U32, "0 to 4"),
    QVX_MEMBER(ColorSettings, balanceOn, U32, "0 and 1"),
    QVX_MEMBER(ColorSettings, balanceCyan, I32, "-5 to 5"),
    QVX_MEMBER(ColorSettings, balanceMagenta, I32, "-5 to 5"),
    QVX_MEMBER(ColorSettings, balanceYellow, I32, "-5 to 5"),
    QVX_MEMBER(ColorSettings, balanceBlack, I32, "-5 to 5"),
    QVX_MEMBER(ColorSettings, tintwise, U32, "0 to 2"),
};

// PluginDevmode's own members come in three lists because BuildFields puts the nested structs
// between them. Their offsets already count from the start of the record, so they are appended
// with base 0.
constexpr Member kLeadingMembers[] = {
    QVX_MEMBER(PluginDevmode, dwSize, U32, "7648"),
    QVX_MEMBER(PluginDevmode, dwSignature, U32, "1364350552 ('QRVX')"),
    QVX_MEMBER(PluginDevmode, dwVersion, U32, "10"),
    QVX_MEMBER(PluginDevmode, watermarksOn, Bool, ""),
    QVX_MEMBER(PluginDevmode, watermarkOrder, U32, "0 to 3"),
    QVX_MEMBER(PluginDevmode, watermarkOverPage, Bool, ""),
};

constexpr Member kMiddleMembers[] = {
    QVX_MEMBER(PluginDevmode, rotate180, Bool, ""),
    QVX_MEMBER(PluginDevmode, outputOption, U32, "0 to 7"),
    QVX_MEMBER(PluginDevmode, pageSizePolicy, U16, "0 to 7"),
    QVX_MEMBER(PluginDevmode, outputFilePath, Text, ""),
    QVX_MEMBER(PluginDevmode, holdUserName, Text, ""),
    QVX_MEMBER(PluginDevmode, holdPin, Text, ""),
    QVX_MEMBER(PluginDevmode, blockPostScriptEscapes, Bool, ""),
    QVX_MEMBER(PluginDevmode, watermarkMarginAdjust, Bool, ""),
    QVX_MEMBER(PluginDevmode, accountNumberOn, Bool, ""),
    QVX_MEMBER(PluginDevmode, accountNumber, Text, ""),
    QVX_MEMBER(PluginDevmode, suppressOutput, Bool, ""),
};

constexpr Member kTrailingMembers[] = {
    QVX_MEMBER(PluginDevmode, keepDuplicateHeldJobs, Bool, ""),
    QVX_MEMBER(PluginDevmode, watermarkByEscape, Bool, ""),
    QVX_MEMBER(PluginDevmode, profileName, Text, ""),
    QVX_MEMBER(PluginDevmode, profileApplied, U32, ""),
};

#undef QVX_MEMBER

std::string ValidValuesOf(const Member& member) {
  if (!member.validValues.empty()) return std::string(member.validValues);
  switch (member.kind) {
    case FieldKind::Text:
      // One unit is kept for the terminating zero: a member of 64 bytes holds 32 two-byte units
      // and takes 31. Encode applies the same limit to UTF-16 units, so a character that needs a
      // surrogate pair uses up two.
      return "text of at most " + std::to_string(member.size / sizeof(WCHAR) - 1) + " characters";
    case FieldKind::U8:
      return "0 to 255";
    case FieldKind::U16:
      return "0 to 65535";
    case FieldKind::U32:
      return "0 to 4294967295";
    case FieldKind::I32:
      return "-2147483648 to 2147483647";
    case FieldKind::Bool:
      return "0 and 1";
    case FieldKind::F64:
      return "any number";
  }
  return {};
}

void Append(std::vector<FieldInfo>& fields, std::string_view prefix, size_t base, std::span<const Member> members) {
  for (const Member& member : members) {
    // With the prefix "watermarkFirst" the member "angle" becomes "watermarkFirst.angle". The
    // capacity below is in WCHARs, terminator included, and 0 for kinds other than Text.
    std::string name = prefix.empty() ? std::string(member.name) : std::string(prefix) + "." + std::string(member.name);
    const size_t capacity = member.kind == FieldKind::Text ? member.size / sizeof(WCHAR) : 0;
    fields.push_back(FieldInfo{std::move(name), member.kind, base + member.offset, capacity, ValidValuesOf(member)});
  }
}

std::vector<FieldInfo> BuildFields() {
  std::vector<FieldInfo> fields;
  Append(fields, "", 0, kLeadingMembers);
  Append(fields, "watermarkFirst", offsetof(PluginDevmode, watermarkFirst), kWatermarkMembers);
  Append(fields, "watermarkOther", offsetof(PluginDevmode, watermarkOther), kWatermarkMembers);
  Append(fields, "", 0, kMiddleMembers);
  Append(fields, "faxCover", offsetof(PluginDevmode, faxCover), kFaxCoverMembers);
  Append(fields, "color", offsetof(PluginDevmode, color), kColorMembers);
  Append(fields, "", 0, kTrailingMembers);
  return fields;
}

size_t WidthOf(const FieldInfo& field) {
  switch (field.kind) {
    case FieldKind::Text:
      return field.capacity * sizeof(WCHAR);
    case FieldKind::U8:
      return 1;
    case FieldKind::U16:
      return 2;
    case FieldKind::U32:
    case FieldKind::I32:
    case FieldKind::Bool:
      return 4;
    case FieldKind::F64:
      return 8;
  }
  return 0;
}

unsigned char* At(PluginDevmode& record, const FieldInfo& field) {
  return reinterpret_cast<unsigned char*>(&record) + field.offset;
}

const unsigned char* At(const PluginDevmode& record, const FieldInfo& field) {
  return reinterpret_cast<const unsigned char*>(&record) + field.offset;
}

template <typename T>
T Read(const PluginDevmode& record, const FieldInfo& field) {
  // Copied rather than read through a cast pointer, which would break the aliasing rules. T has to
  // be the type that belongs to the field's kind; nothing checks it here.
  T value;
  std::memcpy(&value, At(record, field), sizeof(value));
  return value;
}

template <typename T>
std::string Decimal(T value) {
  // to_chars ignores the locale and gives a double the shortest text that reads back as the same
  // value, at most 24 characters; integers are shorter. A BYTE of 65 prints as 65, not as a
  // letter.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

template <typename T>
bool ParseNumber(std::string_view text, std::vector<unsigned char>& bytes) {
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, so "12x", " 12" and an empty text fail, as does a number too
  // large for T, such as "70000" for a WORD. Unsigned types refuse "-1" and do not wrap it.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  bytes.resize(sizeof(value));
  std::memcpy(bytes.data(), &value, sizeof(value));
  return true;
}

// The field's bytes for value; false when value is not of the field's kind.
bool Encode(const FieldInfo& field, std::string_view value, std::vector<unsigned char>& bytes) {
  switch (field.kind) {
    case FieldKind::Text: {
      if (!IsUtf8(value)) return false;
      std::u16string units = FromUtf8(value);
      // A length equal to the capacity is too long, as no room is left for the terminator. A zero
      // inside the text is refused, since FormatField would stop there and lose the rest.
      if (units.size() >= field.capacity || units.find(u'\0') != units.npos) return false;
      // The rest of the field is cleared so that no earlier text lingers behind the terminator.
      units.resize(field.capacity, u'\0');
      bytes.resize(units.size() * sizeof(WCHAR));
      std::memcpy(bytes.data(), units.data(), bytes.size());
      return true;
    }
    case FieldKind::U8:
      return ParseNumber<BYTE>(value, bytes);
    case FieldKind::U16:
      return ParseNumber<WORD>(value, bytes);
    case FieldKind::U32:
      return ParseNumber<DWORD>(value, bytes);
    case FieldKind::I32:
      return ParseNumber<LONG>(value, bytes);
    case FieldKind::Bool:
      // Compared as text first, so "01" and "2" are refused although they are numbers.
      return (value == "0" || value == "1") && ParseNumber<BOOL>(value, bytes);
    case FieldKind::F64:
      return ParseNumber<double>(value, bytes);
  }
  return false;
}

}  // namespace

const std::vector<FieldInfo>& DevmodeFields() {
  // Built at the first call and not changed afterwards, so the pointers that FindDevmodeField
  // hands out stay valid.
  static const std::vector<FieldInfo> fields = BuildFields();
  return fields;
}

const FieldInfo* FindDevmodeField(std::string_view name) {
  const std::vector<FieldInfo>& fields = DevmodeFields();
  const auto found = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == name; });
  return found == fields.end() ? nullptr : &*found;
}

std::string FormatField(const PluginDevmode& record, const FieldInfo& field) {
  switch (field.kind) {
    case FieldKind::Text: {
      std::u16string text(field.capacity, u'\0');
      std::memcpy(text.data(), At(record, field), WidthOf(field));
      // Without a zero in the field, find returns npos and min keeps the full capacity, so an
      // unterminated text ends at the field's edge.
      text.resize(std::min(text.find(u'\0'), text.size()));
      return ToUtf8(text);
    }
    case FieldKind::U8:
      return Decimal(Read<BYTE>(record, field));
    case FieldKind::U16:
      return Decimal(Read<WORD>(record, field));
    case FieldKind::U32:
      return Decimal(Read<DWORD>(record, field));
    case FieldKind::I32:
    case FieldKind::Bool:
      return Decimal(Read<LONG>(record, field));
    case FieldKind::F64:
      return Decimal(Read<double>(record, field));
  }
  return {};
}

void SetField(PluginDevmode& record, std::string_view name, std::string_view value) {
  const FieldInfo* field = FindDevmodeField(name);
  if (field == nullptr) throw UsageError("unknown field '" + EscapedText(name) + "'");
  const auto refuse = [&] {
    return UsageError(field->name + ": " + EscapedText(value) + " is not valid; valid values are " + field->validValues);
  };

  std::vector<unsigned char> bytes;
  if (!Encode(*field, value, bytes)) throw refuse();
  PluginDevmode candidate = record;
  std::memcpy(At(candidate, *field), bytes.data(), bytes.size());
  PluginDevmode validated = candidate;
  // Validation corrects what it does not accept, so a field that differs afterwards held a refused
  // value. An intensity of 150 fits a WORD and passes Encode, yet lies outside 1 to 100 and is
  // left to this step.
  ValidateDevmode(&validated);
  // Compared as bytes, so that a NaN angle, which validation keeps, counts as kept.
  if (std::memcmp(At(validated, *field), At(candidate, *field), bytes.size()) != 0) throw refuse();
  // Just this field is taken over; corrections that validation made to other fields of the copy
  // are dropped.
  std::memcpy(At(record, *field), bytes.data(), bytes.size());
}

std::string OnOneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is doubled so that the two characters \n in a text, listed as \\n, differ from
    // a line break, listed as \n.
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  return line;
}

std::string FieldListing(const PluginDevmode& record, PinInListing pin) {
  std::string listing;
  for (const FieldInfo& field : DevmodeFields()) {
    std::string value = FormatField(record, field);
    // Four asterisks whatever the PIN's length, so the listing does not give the length away; an
    // empty PIN stays empty, which shows that none is set.
    if (pin == PinInListing::Masked && field.offset == offsetof(PluginDevmode, holdPin) && !value.empty()) value = "****";
    listing += field.name + " = " + OnOneLine(value) + "\n";
  }
  return listing;
}

}  // namespace qvx
