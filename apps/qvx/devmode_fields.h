// Every field of the private settings record by its dotted name (`outputOption`,
// `watermarkFirst.fontFace`, `faxCover.coverParts`, `color.tintwise`), with text forms for reading
// and setting it from the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_devmode.h"

namespace qvx {

enum class FieldKind { Text, U8, U16, U32, I32, Bool, F64 };

struct FieldInfo {
  std::string name;
  FieldKind kind;
  size_t offset;    // from the start of PluginDevmode
  size_t capacity;  // Text: characters, terminator included; otherwise 0
  std::string validValues;  // as error messages state them: "0 to 7", "0 and 1"
};

// In record order, sub-records expanded where they sit.
const std::vector<FieldInfo>& DevmodeFields();

// Null for a name that is not a field.
const FieldInfo* FindDevmodeField(std::string_view name);

// Text as UTF-8 up to its terminator (the whole field when it has none); integers in decimal;
// doubles in the shortest form that reads back to the same value ("45", "180.5", "nan").
std::string FormatField(const PluginDevmode& record, const FieldInfo& field);

// A field's text for a `name = value` listing: control characters and backslashes are escaped so
// that multi-line text (the fax comments) stays on its line.
std::string OnOneLine(const std::string& text);

// Whether a listing shows the job's PIN: a file that must read back holds it, a listing a person
// reads on the screen shows only whether one is set.
enum class PinInListing { Shown, Masked };

// Every field as a `name = value` line, in record order.
std::string FieldListing(const PluginDevmode& record, PinInListing pin);

// Parses value as the field's kind (text from UTF-8, integers in decimal, a bool as 0 or 1, a
// double as FormatField writes it) and stores it, touching no other field. Throws
// qvx::UsageError naming the field and its valid values when the name is unknown, the value is
// not of the field's kind, or ValidateDevmode would replace it.
void SetField(PluginDevmode& record, std::string_view name, std::string_view value);

}  // namespace qvx
