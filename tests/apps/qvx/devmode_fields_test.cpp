/*
 * Checks the table that describes each field of the settings record and the two conversions built
 * on it, all within the test process. FindDevmodeField turns a dotted name into a table entry,
 * FormatField reads that field as text, and SetField parses text, checks it and stores it. The
 * table is tested first, since both conversions depend on its offsets, kinds and capacities. Then
 * come formatting, round trips, and the values SetField takes or refuses. A refusal must throw
 * UsageError with an exact message and leave the record unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "command.h"
#include "devmode_defaults.h"
#include "devmode_fields.h"

namespace {

using qvx::DevmodeFields;
using qvx::FieldInfo;
using qvx::FieldKind;
using qvx::FindDevmodeField;
using qvx::FormatField;
using qvx::SetField;

// The record is zeroed before the defaults go in, so that the memcmp checks below do not trip over
// undefined padding bytes.
PluginDevmode Defaults() {
  PluginDevmode record;
  std::memset(&record, 0, sizeof(record));
  SetDevmodeDefaults(&record);
  return record;
}

// Text capacity counts two-byte units, so holdPin with 5 units takes 10 bytes. Kinds not named
// here are four bytes wide; a new kind of another width needs its own case, or the tiling test
// fails.
size_t WidthOf(const FieldInfo& field) {
  switch (field.kind) {
    case FieldKind::Text:
      return field.capacity * 2;
    case FieldKind::U8:
      return 1;
    case FieldKind::U16:
      return 2;
    case FieldKind::F64:
      return 8;
    default:
      return 4;
  }
}

// An unknown name is recorded as a failure and gives an empty string, so the test goes on instead
// of dereferencing null.
std::string Format(const PluginDevmode& record, const std::string& name) {
  const FieldInfo* field = FindDevmodeField(name);
  EXPECT_NE(field, nullptr) << name;
  return field ? FormatField(record, *field) : std::string();
}

// The fields and the record's padding bytes together cover the record exactly once, so no field
// is missing, doubled or placed at a wrong offset.
TEST(DevmodeFields, TileTheRecordWithItsPadding) {
  // Each pair is an offset and a length in bytes. One layout repeats at bases 24 and 728: 24 + 673
  // covers bytes 697 to 703, so the next piece starts at 704, a multiple of eight. A change to the
  // record's layout must be matched here.
  const std::set<std::pair<size_t, size_t>> padding = {
      {24 + 666, 2}, {24 + 673, 7}, {728 + 666, 2}, {728 + 673, 7}, {2526, 2}, {2574, 2}, {2580 + 514, 2}};
  std::vector<std::pair<size_t, size_t>> pieces(padding.begin(), padding.end());
  for (const FieldInfo& field : DevmodeFields()) pieces.emplace_back(field.offset, WidthOf(field));
  // Sorting by offset puts fields and padding in record order, which the single pass below relies
  // on.
  std::sort(pieces.begin(), pieces.end());
  size_t next = 0;
  for (const auto& [offset, width] : pieces) {
    // A larger offset than next means a gap, a smaller one an overlap. After the padding at 690
    // with length 2, the next piece must start at 692.
    EXPECT_EQ(offset, next);
    next = offset + width;
  }
  EXPECT_EQ(next, sizeof(PluginDevmode));
}

TEST(DevmodeFields, NamesAreUniqueAndDotted) {
  std::set<std::string> names;
  // insert reports false in second when the name is already in the set, which exposes a duplicate.
  for (const FieldInfo& field : DevmodeFields()) EXPECT_TRUE(names.insert(field.name).second) << field.name;
  for (const char* name : {"dwSignature", "outputOption", "watermarkFirst.fontFace", "watermarkOther.angle",
                           "faxCover.coverParts", "faxCover.comments", "color.tintwise", "profileApplied"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // Neither a group's name nor a field's name without its group may be found; only the full dotted
  // name counts.
  EXPECT_EQ(FindDevmodeField("watermarkFirst"), nullptr);
  EXPECT_EQ(FindDevmodeField("fontFace"), nullptr);
}

// Capacities include the terminator, so holdPin's 5 units hold at most 4 units of text and
// holdUserName's 25 hold 24.
TEST(DevmodeFields, TextCapacitiesMatchTheRecord) {
  EXPECT_EQ(FindDevmodeField("holdPin")->capacity, 5u);
  EXPECT_EQ(FindDevmodeField("holdUserName")->capacity, 25u);
  EXPECT_EQ(FindDevmodeField("faxCover.comments")->capacity, 1024u);
  EXPECT_EQ(FindDevmodeField("watermarkOther.fontFace")->capacity, 64u);
}

TEST(FormatField, DoublesInTheirShortestExactForm) {
  // The cases cover a whole number without a decimal point, a fraction that must not grow extra
  // digits, the sign of negative zero, and a size that switches to an exponent.
  const struct {
    double value;
    const char* text;
  } cases[] = {{45.0, "45"}, {180.5, "180.5"}, {-180.0, "-180"}, {0.1, "0.1"}, {-0.0, "-0"}, {1e300, "1e+300"}};
  PluginDevmode record = Defaults();
  for (const auto& c : cases) {
    record.watermarkOther.offsetHorizontal = c.value;
    EXPECT_EQ(Format(record, "watermarkOther.offsetHorizontal"), c.text);
  }
}

TEST(FormatField, TextAsUtf8UpToItsTerminator) {
  PluginDevmode record = Defaults();
  // Twelve units are copied: five up to the space, two for the emoji's surrogate pair, the
  // terminator, and "tail". The text after the terminator must not appear in the output.
  std::memcpy(record.faxCover.senderName, u"Jos\u00e9 \U0001F600\0tail", 12 * sizeof(WCHAR));
  EXPECT_EQ(Format(record, "faxCover.senderName"), "Jos\xC3\xA9 \xF0\x9F\x98\x80");
  std::fill_n(record.profileName, 128, u'p');  // no terminator: the whole field
  EXPECT_EQ(Format(record, "profileName"), std::string(128, 'p'));
  record.color.balanceBlack = -5;
  EXPECT_EQ(Format(record, "color.balanceBlack"), "-5");
  // All bits set must read as the largest unsigned value, not as -1, whereas balanceBlack above is
  // signed.
  record.watermarkFirst.color = 0xFFFFFFFF;
  EXPECT_EQ(Format(record, "watermarkFirst.color"), "4294967295");
}

// Whatever a field holds after validation reads back through SetField to the same bytes.
TEST(FormatField, RoundTripsThroughSetField) {
  PluginDevmode source = Defaults();
  // This double needs 17 significant digits, so a formatter that rounds to fewer would not bring
  // back the same value.
  source.watermarkFirst.angle = -33.333333333333336;
  source.watermarkFirst.offsetVertical = 1e-7;
  source.watermarkFirst.fontSize = -12;
  source.watermarkOther.unitsInches = 0;
  source.color.balanceYellow = -4;
  // Seventeen units include the literal's terminator. The line break must pass through both
  // conversions unchanged.
  std::memcpy(source.faxCover.comments, u"line 1\r\nline 2 \u20ac", 17 * sizeof(WCHAR));
  // Larger than a signed 32-bit integer can hold, so parsing has to treat the field as unsigned.
  source.profileApplied = 4000000000u;
  for (const FieldInfo& field : DevmodeFields()) {
    // Each field gets a fresh target, so one field's result cannot depend on another having been
    // set before it.
    PluginDevmode target = Defaults();
    SetField(target, field.name, FormatField(source, field));
    EXPECT_EQ(FormatField(target, field), FormatField(source, field)) << field.name;
  }
}

TEST(SetField, AcceptsValuesValidationKeeps) {
  // Mostly the ends of each valid range, such as -180 and 180 for an angle. "nan" is accepted for
  // an angle although "inf" is refused in the next test. The two emoji fill holdPin's four units
  // exactly.
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"outputOption", "7"},       {"pageSizePolicy", "0"},          {"watermarkFirst.angle", "-180"},
      {"watermarkFirst.angle", "180"}, {"watermarkFirst.intensity", "1"}, {"watermarksOn", "1"},
      {"watermarkMarginAdjust", "0"},  {"color.balanceCyan", "-5"},      {"faxCover.coverParts", "0"},
      {"watermarkFirst.fontSize", "-3"}, {"holdPin", "1234"},            {"holdPin", ""},
      {"holdPin", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},  // two characters of two units each
      {"dwSize", "7648"},          {"watermarkOther.angle", "nan"},
  };
  for (const auto& c : cases) {
    PluginDevmode record = Defaults();
    EXPECT_NO_THROW(SetField(record, c.name, c.value)) << c.name << "=" << c.value;
    // The value must read back as the very text given, so acceptance with silent replacement would
    // fail here.
    EXPECT_EQ(Format(record, c.name), c.value) << c.name;
  }
}

TEST(SetField, RefusesValuesNotOfTheKindOrReplacedByValidation) {
  // Some numbers would become valid if narrowed before the range check: 65538 is 2 in 16 bits, and
  // 256 is 0 in 8 bits. The PIN of two emoji and an x needs 2 + 2 + 1 = 5 units, one over the
  // limit, although it is only three characters.
  const struct {
    std::string name;
    std::string value;
    std::string message;
  } cases[] = {
      {"outputOption", "9", "outputOption: 9 is not valid; valid values are 0 to 7"},
      {"outputOption", "-1", "outputOption: -1 is not valid; valid values are 0 to 7"},
      {"outputOption", "", "outputOption:  is not valid; valid values are 0 to 7"},
      {"outputOption", "3x", "outputOption: 3x is not valid; valid values are 0 to 7"},
      {"outputOption", " 3", "outputOption:  3 is not valid; valid values are 0 to 7"},
      {"pageSizePolicy", "8", "pageSizePolicy: 8 is not valid; valid values are 0 to 7"},
      {"pageSizePolicy", "65538", "pageSizePolicy: 65538 is not valid; valid values are 0 to 7"},
      {"watermarkFirst.intensity", "0", "watermarkFirst.intensity: 0 is not valid; valid values are 1 to 100"},
      {"watermarkFirst.angle", "180.5", "watermarkFirst.angle: 180.5 is not valid; valid values are -180 to 180"},
      {"watermarkFirst.angle", "inf", "watermarkFirst.angle: inf is not valid; valid values are -180 to 180"},
      {"watermarkFirst.unitsInches", "2", "watermarkFirst.unitsInches: 2 is not valid; valid values are 0 and 1"},
      {"watermarkFirst.unitsInches", "256", "watermarkFirst.unitsInches: 256 is not valid; valid values are 0 and 1"},
      {"watermarksOn", "2", "watermarksOn: 2 is not valid; valid values are 0 and 1"},
      {"watermarkOther.dynamicText", "5", "watermarkOther.dynamicText: 5 is not valid; valid values are 0 and 1"},
      {"color.balanceCyan", "-6", "color.balanceCyan: -6 is not valid; valid values are -5 to 5"},
      {"color.tintwise", "3", "color.tintwise: 3 is not valid; valid values are 0 to 2"},
      {"faxCover.resolution", "1", "faxCover.resolution: 1 is not valid; valid values are 0"},
      {"faxCover.coverParts", "8", "faxCover.coverParts: 8 is not valid; valid values are 0 to 7"},
      {"watermarkFirst.fontSize", "2147483648",
       "watermarkFirst.fontSize: 2147483648 is not valid; valid values are -2147483648 to 2147483647"},
      {"dwVersion", "9", "dwVersion: 9 is not valid; valid values are 10"},
      {"holdPin", "12345", "holdPin: 12345 is not valid; valid values are text of at most 4 characters"},
      {"holdPin", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80x",
       "holdPin: \xF0\x9F\x98\x80\xF0\x9F\x98\x80x is not valid; valid values are text of at most 4 characters"},
      {"holdUserName", "a\xFF", "holdUserName: a\xFF is not valid; valid values are text of at most 24 characters"},
      {"nosuchfield", "1", "unknown field 'nosuchfield'"},
      // What the terminal would obey is shown, not obeyed.
      {"holdUserName", "\x1B[2J" + std::string(24, 'a'),
       "holdUserName: \\x1B[2J" + std::string(24, 'a') + " is not valid; valid values are text of at most 24 characters"},
      {"no\nfield", "1", "unknown field 'no\\nfield'"},
  };
  for (const auto& c : cases) {
    PluginDevmode record = Defaults();
    // Kept for the byte comparison after the call, which shows that a refused value was not partly
    // stored.
    const PluginDevmode before = record;
    try {
      SetField(record, c.name, c.value);
      // Reached only when SetField did not throw. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << c.name << "=" << c.value << " was accepted";
    } catch (const qvx::UsageError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0) << c.name << " changed the record";
  }
}

TEST(SetField, RefusesTextWithAnEmbeddedNul) {
  PluginDevmode record = Defaults();
  // The explicit length 5 keeps the NUL inside the view. Built from the literal alone, the view
  // would end at "ab", which is acceptable text.
  EXPECT_THROW(SetField(record, "holdUserName", std::string_view("ab\0cd", 5)), qvx::UsageError);
}

// Only the named field changes: other fields keep even values that validation would replace, and
// a shorter text leaves nothing of the longer one behind its terminator.
TEST(SetField, TouchesOnlyTheNamedField) {
  PluginDevmode record = Defaults();
  // Stored directly because SetField would refuse 9. It must still be there after the two calls
  // below.
  record.outputOption = OutputOption{9};
  SetField(record, "holdPin", "1234");
  SetField(record, "holdPin", "9");
  PluginDevmode wanted = Defaults();
  wanted.outputOption = OutputOption{9};
  // Only the first unit is set, so the comparison also requires that the 2, 3 and 4 of the earlier
  // PIN were cleared.
  wanted.holdPin[0] = u'9';
  EXPECT_EQ(std::memcmp(&record, &wanted, sizeof(record)), 0);
}

}  // namespace
