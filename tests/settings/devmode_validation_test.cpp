/*
 * Checks the range rules by spoiling one field of a defaulted record, validating it, and comparing
 * all its bytes with a copy that holds the expected value. The tables of typed cases go through
 * CheckRules; the text, header and watermark tests follow the same pattern by hand. A value out of
 * range is replaced by a fallback chosen for its field, not moved to the nearest bound. Rows
 * marked "no rule" show that odd values in those fields survive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "devmode_validation.h"
#include "record_fixture.h"

namespace {

// One range rule: the field holds `stored` before validation and `expected` after it. Every other
// byte of the record must come through unchanged, since each rule looks at its own field only.
template <typename T>
struct RuleCase {
  const char* field;
  // Returns a reference into whichever record it is given, so one accessor serves both the record
  // under test and the wanted copy. The reference needs the field's exact type, which is why the
  // cases are split into one table per type.
  std::function<T&(PluginDevmode&)> at;
  T stored;
  T expected;
};

template <typename T>
auto Printable(T value) {
  // Enums are turned into their numbers because a scoped enum has no stream output. The unary plus
  // promotes a BYTE to int, so that a failure prints 255 and not a character.
  if constexpr (std::is_enum_v<T>)
    return static_cast<std::underlying_type_t<T>>(value);
  else
    return +value;
}

template <typename T>
void CheckRules(const std::vector<RuleCase<T>>& cases) {
  for (const RuleCase<T>& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.field << " stored as " << Printable(c.stored));
    PluginDevmode record = DefaultedRecord();
    c.at(record) = c.stored;
    // Copied after the stored value is in place, so the two records differ in this field alone,
    // and padding is the same on both sides.
    PluginDevmode wanted = record;
    c.at(wanted) = c.expected;
    // A failed ASSERT leaves CheckRules and skips the remaining rows of this table, but the
    // calling test goes on with its next table.
    ASSERT_TRUE(ValidateDevmode(&record));
    // The memcmp below would catch a wrong value too; this check is here to print the number found
    // and the number wanted.
    EXPECT_EQ(Printable(c.at(record)), Printable(c.expected));
    EXPECT_EQ(std::memcmp(&record, &wanted, sizeof(record)), 0) << "another field changed";
  }
}

// Only 0 and 1 are legal, so -1 is refused although C++ treats it as true. The fallback is the
// field's default: watermarkMarginAdjust turns 5 into 1, while the other flags with a rule fall
// back to 0.
TEST(DevmodeValidation, FlagsKeepZeroAndOneAndFallBackOtherwise) {
  using F = RuleCase<BOOL>;
  CheckRules<BOOL>({
      F{"watermarksOn", [](PluginDevmode& d) -> BOOL& { return d.watermarksOn; }, 1, 1},
      F{"watermarksOn", [](PluginDevmode& d) -> BOOL& { return d.watermarksOn; }, 5, 0},
      F{"watermarksOn", [](PluginDevmode& d) -> BOOL& { return d.watermarksOn; }, -1, 0},
      F{"watermarkOverPage", [](PluginDevmode& d) -> BOOL& { return d.watermarkOverPage; }, 1, 1},
      F{"watermarkOverPage", [](PluginDevmode& d) -> BOOL& { return d.watermarkOverPage; }, 2, 0},
      F{"rotate180", [](PluginDevmode& d) -> BOOL& { return d.rotate180; }, 2, 0},
      F{"blockPostScriptEscapes", [](PluginDevmode& d) -> BOOL& { return d.blockPostScriptEscapes; }, 1, 1},
      F{"blockPostScriptEscapes", [](PluginDevmode& d) -> BOOL& { return d.blockPostScriptEscapes; }, 7, 0},
      F{"watermarkMarginAdjust", [](PluginDevmode& d) -> BOOL& { return d.watermarkMarginAdjust; }, 0, 0},
      F{"watermarkMarginAdjust", [](PluginDevmode& d) -> BOOL& { return d.watermarkMarginAdjust; }, 5, 1},
      F{"watermarkMarginAdjust", [](PluginDevmode& d) -> BOOL& { return d.watermarkMarginAdjust; }, -1, 1},
      F{"accountNumberOn", [](PluginDevmode& d) -> BOOL& { return d.accountNumberOn; }, 3, 0},
      F{"suppressOutput", [](PluginDevmode& d) -> BOOL& { return d.suppressOutput; }, 3, 0},
      F{"keepDuplicateHeldJobs", [](PluginDevmode& d) -> BOOL& { return d.keepDuplicateHeldJobs; }, 1, 1},
      F{"keepDuplicateHeldJobs", [](PluginDevmode& d) -> BOOL& { return d.keepDuplicateHeldJobs; }, 2, 0},
      F{"watermarkByEscape", [](PluginDevmode& d) -> BOOL& { return d.watermarkByEscape; }, 9, 0},
      F{"faxCover.sendCoverPage", [](PluginDevmode& d) -> BOOL& { return d.faxCover.sendCoverPage; }, 1, 1},
      F{"faxCover.sendCoverPage", [](PluginDevmode& d) -> BOOL& { return d.faxCover.sendCoverPage; }, 2, 0},
      F{"watermarkOther.dynamicText (no rule)", [](PluginDevmode& d) -> BOOL& { return d.watermarkOther.dynamicText; },
        5, 5},
  });
}

TEST(DevmodeValidation, UnsignedRangesCompareAsUnsigned) {
  using U = RuleCase<DWORD>;
  constexpr DWORD kHuge = 0xFFFFFFFF;  // would pass a signed "not above" test as -1
  // Many rows come in pairs around a limit: watermarkOrder keeps 3 and turns 4 into 0. For
  // coverParts the fallback is 7, its highest legal value, so 8 becomes 7 while a stored 0 is
  // legal and stays.
  CheckRules<DWORD>({
      U{"watermarkOrder", [](PluginDevmode& d) -> DWORD& { return d.watermarkOrder; }, 3, 3},
      U{"watermarkOrder", [](PluginDevmode& d) -> DWORD& { return d.watermarkOrder; }, 4, 0},
      U{"watermarkOrder", [](PluginDevmode& d) -> DWORD& { return d.watermarkOrder; }, kHuge, 0},
      U{"watermarkFirst.fontStyle", [](PluginDevmode& d) -> DWORD& { return d.watermarkFirst.fontStyle; }, 3, 3},
      U{"watermarkFirst.fontStyle", [](PluginDevmode& d) -> DWORD& { return d.watermarkFirst.fontStyle; }, 4, 0},
      U{"watermarkFirst.effects", [](PluginDevmode& d) -> DWORD& { return d.watermarkFirst.effects; }, 7, 7},
      U{"watermarkFirst.effects", [](PluginDevmode& d) -> DWORD& { return d.watermarkFirst.effects; }, 8, 0},
      U{"watermarkOther.position", [](PluginDevmode& d) -> DWORD& { return d.watermarkOther.position; }, 8, 8},
      U{"watermarkOther.position", [](PluginDevmode& d) -> DWORD& { return d.watermarkOther.position; }, 9, 0},
      U{"watermarkOther.color (no rule)", [](PluginDevmode& d) -> DWORD& { return d.watermarkOther.color; }, kHuge,
        kHuge},
      U{"watermarkOther.charSet (no rule)", [](PluginDevmode& d) -> DWORD& { return d.watermarkOther.charSet; },
        kHuge, kHuge},
      U{"faxCover.coverParts", [](PluginDevmode& d) -> DWORD& { return d.faxCover.coverParts; }, 0, 0},
      U{"faxCover.coverParts", [](PluginDevmode& d) -> DWORD& { return d.faxCover.coverParts; }, 8, 7},
      U{"faxCover.coverParts", [](PluginDevmode& d) -> DWORD& { return d.faxCover.coverParts; }, kHuge, 7},
      U{"color.correction", [](PluginDevmode& d) -> DWORD& { return d.color.correction; }, 3, 3},
      U{"color.correction", [](PluginDevmode& d) -> DWORD& { return d.color.correction; }, 4, 0},
      U{"color.rgbImages", [](PluginDevmode& d) -> DWORD& { return d.color.rgbImages; }, 4, 4},
      U{"color.rgbImages", [](PluginDevmode& d) -> DWORD& { return d.color.rgbImages; }, 5, 0},
      U{"color.rgbText", [](PluginDevmode& d) -> DWORD& { return d.color.rgbText; }, 5, 0},
      U{"color.rgbGraphics", [](PluginDevmode& d) -> DWORD& { return d.color.rgbGraphics; }, 5, 0},
      U{"color.cmykImages", [](PluginDevmode& d) -> DWORD& { return d.color.cmykImages; }, 4, 4},
      U{"color.cmykImages", [](PluginDevmode& d) -> DWORD& { return d.color.cmykImages; }, 5, 0},
      U{"color.cmykText", [](PluginDevmode& d) -> DWORD& { return d.color.cmykText; }, 5, 0},
      U{"color.cmykGraphics", [](PluginDevmode& d) -> DWORD& { return d.color.cmykGraphics; }, 5, 0},
      U{"color.balanceOn", [](PluginDevmode& d) -> DWORD& { return d.color.balanceOn; }, 1, 1},
      U{"color.balanceOn", [](PluginDevmode& d) -> DWORD& { return d.color.balanceOn; }, 2, 0},
      U{"color.tintwise", [](PluginDevmode& d) -> DWORD& { return d.color.tintwise; }, 2, 2},
      U{"color.tintwise", [](PluginDevmode& d) -> DWORD& { return d.color.tintwise; }, 3, 0},
      U{"profileApplied (no rule)", [](PluginDevmode& d) -> DWORD& { return d.profileApplied; }, kHuge, kHuge},
  });
}

TEST(DevmodeValidation, OutputOptionAboveVerifyPrintBecomesPrinter) {
  using O = RuleCase<OutputOption>;
  // The rows share one accessor because they test a single field. The braces in them build enum
  // values from plain numbers, the way a stored record can hold a number that the rules do not
  // accept.
  const auto at = [](PluginDevmode& d) -> OutputOption& { return d.outputOption; };
  CheckRules<OutputOption>({
      O{"outputOption", at, OutputOption::VerifyPrint, OutputOption::VerifyPrint},
      O{"outputOption", at, OutputOption{8}, OutputOption::Printer},
      O{"outputOption", at, OutputOption{9}, OutputOption::Printer},
  });
}

// The balance fields accept -5 to 5 with both ends included, and anything else becomes 0: -6 turns
// into 0, not -5. An unsigned comparison would wrongly refuse the legal negative values.
TEST(DevmodeValidation, SignedRangesCompareAsSigned) {
  using S = RuleCase<LONG>;
  // The lowest LONG is written as a subtraction because 2147483648 does not fit a 32-bit signed
  // literal. It is a useful extreme, since a range test built on negation or an absolute value
  // would overflow on it.
  CheckRules<LONG>({
      S{"color.balanceCyan", [](PluginDevmode& d) -> LONG& { return d.color.balanceCyan; }, -5, -5},
      S{"color.balanceCyan", [](PluginDevmode& d) -> LONG& { return d.color.balanceCyan; }, 5, 5},
      S{"color.balanceCyan", [](PluginDevmode& d) -> LONG& { return d.color.balanceCyan; }, -6, 0},
      S{"color.balanceMagenta", [](PluginDevmode& d) -> LONG& { return d.color.balanceMagenta; }, 6, 0},
      S{"color.balanceYellow", [](PluginDevmode& d) -> LONG& { return d.color.balanceYellow; }, -5, -5},
      S{"color.balanceYellow", [](PluginDevmode& d) -> LONG& { return d.color.balanceYellow; }, 100, 0},
      S{"color.balanceBlack", [](PluginDevmode& d) -> LONG& { return d.color.balanceBlack; }, -2147483647 - 1, 0},
      S{"watermarkFirst.fontSize (no rule)", [](PluginDevmode& d) -> LONG& { return d.watermarkFirst.fontSize; }, -3,
        -3},
  });
}

TEST(DevmodeValidation, NarrowFieldsAndTheirFallbacks) {
  using W = RuleCase<WORD>;
  // An intensity must lie between 1 and 100, and both 0 and 101 become 100, so a watermark stored
  // with 0 comes out at full intensity. For pageSizePolicy 0 is legal and 8 becomes 2. For
  // resolution, both non-zero values tried here end as 0.
  CheckRules<WORD>({
      W{"pageSizePolicy", [](PluginDevmode& d) -> WORD& { return d.pageSizePolicy; }, 7, 7},
      W{"pageSizePolicy", [](PluginDevmode& d) -> WORD& { return d.pageSizePolicy; }, 0, 0},
      W{"pageSizePolicy", [](PluginDevmode& d) -> WORD& { return d.pageSizePolicy; }, 8, 2},
      W{"watermarkFirst.intensity", [](PluginDevmode& d) -> WORD& { return d.watermarkFirst.intensity; }, 1, 1},
      W{"watermarkFirst.intensity", [](PluginDevmode& d) -> WORD& { return d.watermarkFirst.intensity; }, 100, 100},
      W{"watermarkFirst.intensity", [](PluginDevmode& d) -> WORD& { return d.watermarkFirst.intensity; }, 0, 100},
      W{"watermarkOther.intensity", [](PluginDevmode& d) -> WORD& { return d.watermarkOther.intensity; }, 101, 100},
      W{"faxCover.resolution", [](PluginDevmode& d) -> WORD& { return d.faxCover.resolution; }, 1, 0},
      W{"faxCover.resolution", [](PluginDevmode& d) -> WORD& { return d.faxCover.resolution; }, 0xFFFF, 0},
  });
  using B = RuleCase<BYTE>;
  // The fallback for unitsInches is 1, not 0. The 255 row covers the top of the byte's range,
  // which would read as -1 if the byte were taken as signed.
  CheckRules<BYTE>({
      B{"watermarkFirst.unitsInches", [](PluginDevmode& d) -> BYTE& { return d.watermarkFirst.unitsInches; }, 0, 0},
      B{"watermarkFirst.unitsInches", [](PluginDevmode& d) -> BYTE& { return d.watermarkFirst.unitsInches; }, 2, 1},
      B{"watermarkOther.unitsInches", [](PluginDevmode& d) -> BYTE& { return d.watermarkOther.unitsInches; }, 255, 1},
  });
}

// An angle just past either end becomes 0 and is neither clamped nor wrapped around: 180.5 gives
// 0, not 180 or -179.5.
TEST(DevmodeValidation, AngleRangeIncludesItsEnds) {
  using A = RuleCase<double>;
  const auto first = [](PluginDevmode& d) -> double& { return d.watermarkFirst.angle; };
  const auto other = [](PluginDevmode& d) -> double& { return d.watermarkOther.angle; };
  // Infinities order normally against finite bounds, so the range rule catches them like any other
  // large value.
  const double inf = std::numeric_limits<double>::infinity();
  CheckRules<double>({
      A{"watermarkFirst.angle", first, -180.0, -180.0},
      A{"watermarkFirst.angle", first, 180.0, 180.0},
      A{"watermarkFirst.angle", first, 45.25, 45.25},
      A{"watermarkFirst.angle", first, -180.5, 0.0},
      A{"watermarkOther.angle", other, 180.5, 0.0},
      A{"watermarkOther.angle", other, inf, 0.0},
      A{"watermarkOther.angle", other, -inf, 0.0},
      A{"watermarkOther.offsetVertical (no rule)", [](PluginDevmode& d) -> double& { return d.watermarkOther.offsetVertical; },
        -1e300, -1e300},
  });
}

// Every ordered comparison with NaN is false, and here the range rule leaves such an angle in
// place. Code that uses a validated angle therefore cannot assume it lies between -180 and 180.
// This case stands outside the table because EXPECT_EQ on two NaN values fails.
TEST(DevmodeValidation, NanAngleStays) {
  PluginDevmode record = DefaultedRecord();
  record.watermarkFirst.angle = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(ValidateDevmode(&record));
  EXPECT_TRUE(std::isnan(record.watermarkFirst.angle));
}

// Validation accepts a record with any signature and stamps the current header over it. A caller
// that wants to turn away another plug-in's data must look at the signature before this call,
// because afterwards it is gone.
TEST(DevmodeValidation, HeaderIsRewrittenWhateverItHeld) {
  // The headers are all zeros, a foreign one declaring more than the record size, all ones, and
  // one that is already current and must stay as it is.
  const OEM_DMEXTRAHEADER headers[] = {{0, 0, 0}, {9000, 0x12345678, 9}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {7648, DEVMODE_SIGNATURE, 10}};
  for (const OEM_DMEXTRAHEADER& header : headers) {
    PluginDevmode record = DefaultedRecord();
    record.dwSize = header.dwSize;
    record.dwSignature = header.dwSignature;
    record.dwVersion = header.dwVersion;
    ASSERT_TRUE(ValidateDevmode(&record));
    EXPECT_EQ(record.dwSize, 7648u);
    EXPECT_EQ(record.dwSignature, DEVMODE_SIGNATURE);
    EXPECT_EQ(record.dwVersion, 10u);
  }
}

// Each text field filled to capacity without a terminator gets one in its last character, and
// keeps every character before it.
TEST(DevmodeValidation, TextFieldsAreTerminatedInsideTheirCapacity) {
  struct TextCase {
    const char* field;
    std::function<WCHAR*(PluginDevmode&)> at;
    // Counted in characters, not bytes. The accessor returns a bare pointer, which has lost the
    // array's length, so this number must be kept equal to the field's declared size by hand.
    size_t capacity;
  };
  // A new text field that validation terminates needs a row here. profileName is absent on
  // purpose: it has no rule, and ProfileNameIsNeverTouched covers it.
  const TextCase cases[] = {
      {"watermarkFirst.name", [](PluginDevmode& d) { return d.watermarkFirst.name; }, 128},
      {"watermarkFirst.text", [](PluginDevmode& d) { return d.watermarkFirst.text; }, 128},
      {"watermarkFirst.fontFace", [](PluginDevmode& d) { return d.watermarkFirst.fontFace; }, 64},
      {"watermarkOther.name", [](PluginDevmode& d) { return d.watermarkOther.name; }, 128},
      {"watermarkOther.text", [](PluginDevmode& d) { return d.watermarkOther.text; }, 128},
      {"watermarkOther.fontFace", [](PluginDevmode& d) { return d.watermarkOther.fontFace; }, 64},
      {"outputFilePath", [](PluginDevmode& d) { return d.outputFilePath; }, 512},
      {"holdUserName", [](PluginDevmode& d) { return d.holdUserName; }, 25},
      {"holdPin", [](PluginDevmode& d) { return d.holdPin; }, 5},
      {"accountNumber", [](PluginDevmode& d) { return d.accountNumber; }, 17},
      {"faxCover.recipientFax", [](PluginDevmode& d) { return d.faxCover.recipientFax; }, 128},
      {"faxCover.stationId", [](PluginDevmode& d) { return d.faxCover.stationId; }, 128},
      {"faxCover.recipientName", [](PluginDevmode& d) { return d.faxCover.recipientName; }, 128},
      {"faxCover.senderName", [](PluginDevmode& d) { return d.faxCover.senderName; }, 128},
      {"faxCover.senderCompany", [](PluginDevmode& d) { return d.faxCover.senderCompany; }, 128},
      {"faxCover.senderAddress", [](PluginDevmode& d) { return d.faxCover.senderAddress; }, 256},
      {"faxCover.reservedText", [](PluginDevmode& d) { return d.faxCover.reservedText; }, 256},
      {"faxCover.senderFax", [](PluginDevmode& d) { return d.faxCover.senderFax; }, 64},
      {"faxCover.senderVoice", [](PluginDevmode& d) { return d.faxCover.senderVoice; }, 64},
      {"faxCover.senderEmail", [](PluginDevmode& d) { return d.faxCover.senderEmail; }, 64},
      {"faxCover.comments", [](PluginDevmode& d) { return d.faxCover.comments; }, 1024},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.field);
    PluginDevmode record = DefaultedRecord();
    // Fills the last character too, so the field holds no terminator at all and a reader looking
    // for one would run into the next field.
    std::fill_n(c.at(record), c.capacity, u'7');
    PluginDevmode wanted = record;
    // For holdPin, with a capacity of 5, this is index 4: four characters stay and the fifth is
    // lost. Comparing the whole record also shows that the terminator did not land in a
    // neighbouring field.
    c.at(wanted)[c.capacity - 1] = 0;
    ASSERT_TRUE(ValidateDevmode(&record));
    EXPECT_EQ(std::memcmp(&record, &wanted, sizeof(record)), 0);
  }
}

TEST(DevmodeValidation, FiveDigitPinKeepsTheFirstFour) {
  PluginDevmode record = DefaultedRecord();
  // Copies exactly five characters and leaves out the literal's own terminator, so the field is
  // full. Validation then overwrites the 5 with the terminator.
  std::memcpy(record.holdPin, u"12345", 5 * sizeof(WCHAR));
  ValidateDevmode(&record);
  EXPECT_EQ(TextOf(record.holdPin), u"1234");
}

TEST(DevmodeValidation, ProfileNameIsNeverTouched) {
  PluginDevmode record = DefaultedRecord();
  // All 128 characters are filled, and validation adds no terminator. Code reading profileName has
  // to stop at the field's capacity by itself, as TextOf does when it returns all 128.
  std::fill_n(record.profileName, 128, u'p');
  ValidateDevmode(&record);
  EXPECT_EQ(TextOf(record.profileName), std::u16string(128, u'p'));
}

// The watermark rules on a record of their own, which is how stored watermarks are loaded.
TEST(WatermarkValidation, AppliesTheWatermarkRulesOnly) {
  WatermarkSpec watermark;
  // The fill gives padding and unwritten characters a known non-zero content, so the final memcmp
  // would show validation clearing them.
  std::memset(&watermark, 0xEE, sizeof(watermark));
  SetWatermarkDefaults(&watermark);
  std::fill_n(watermark.name, 128, u'n');
  watermark.fontStyle = 4;
  // 5 lies within the accepted 0 to 7, and fontSize has no rule, so neither this nor the -7 below
  // is changed in the wanted copy. The style, the intensity and the full name do break a rule.
  watermark.effects = 5;
  watermark.intensity = 0;
  watermark.fontSize = -7;
  WatermarkSpec wanted = watermark;
  wanted.name[127] = 0;
  // The default text is already empty, but only its first character was written, so the last one
  // still holds the fill. Validation clears the last character even when the text ends earlier,
  // and the wanted copy has to do the same.
  wanted.text[127] = 0;
  wanted.fontFace[63] = 0;
  wanted.fontStyle = 0;
  wanted.intensity = 100;
  ASSERT_TRUE(ValidateWatermark(&watermark));
  EXPECT_EQ(std::memcmp(&watermark, &wanted, sizeof(watermark)), 0) << "padding and rule-less fields must be kept";
}

}  // namespace
