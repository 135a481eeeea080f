/*
 * Pins down what the defaults routine writes, what it leaves alone, and that its result already
 * satisfies the validator. Value checks start from a zeroed buffer, while the tests about
 * untouched bytes start from a buffer filled with 0xCD, where a skipped byte stays recognisable.
 * Whole structs are compared with memcmp, so both sides of a comparison must start from the same
 * fill, or padding that the defaults skip would differ.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "devmode_defaults.h"
#include "devmode_validation.h"
#include "record_fixture.h"

namespace {

// Not zero, because many defaults are zero and writing one would then look the same as writing
// nothing.
constexpr unsigned char kFill = 0xCD;

PluginDevmode FilledRecord() {
  PluginDevmode record;
  std::memset(&record, kFill, sizeof(record));
  return record;
}

// The range is half-open: from 20 to 24 looks at bytes 20, 21, 22 and 23.
bool StillFilled(const void* record, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (Bytes(record)[i] != kFill) return false;
  return true;
}

TEST(DevmodeDefaults, WritesTheDocumentedValues) {
  const PluginDevmode d = DefaultedRecord();
  EXPECT_EQ(d.dwSize, 7648u);
  EXPECT_EQ(d.dwSignature, DEVMODE_SIGNATURE);
  EXPECT_EQ(d.dwVersion, 10u);
  EXPECT_EQ(d.watermarksOn, 0);
  EXPECT_EQ(d.watermarkOrder, 0u);
  // Both watermarks must get the same defaults, so one list of expectations serves the two. The
  // color sub-record is not listed in this test; SubRecordsMatchTheirOwnDefaults checks it as a
  // block of zero bytes.
  for (const WatermarkSpec* w : {&d.watermarkFirst, &d.watermarkOther}) {
    EXPECT_EQ(TextOf(w->name), u"");
    EXPECT_EQ(TextOf(w->text), u"");
    EXPECT_EQ(w->angle, 0.0);
    EXPECT_EQ(w->color, 0u);
    EXPECT_EQ(TextOf(w->fontFace), u"Arial");
    EXPECT_EQ(w->fontSize, 72);
    EXPECT_EQ(w->fontStyle, 0u);
    EXPECT_EQ(w->effects, 0u);
    EXPECT_EQ(w->intensity, 100);
    EXPECT_EQ(w->position, 0u);
    EXPECT_EQ(w->unitsInches, 1);
    EXPECT_EQ(w->offsetVertical, 0.0);
    EXPECT_EQ(w->offsetHorizontal, 0.0);
    EXPECT_EQ(w->charSet, 0u);
    EXPECT_EQ(w->dynamicText, 0);
  }
  EXPECT_EQ(d.rotate180, 0);
  EXPECT_EQ(d.outputOption, OutputOption::Printer);
  EXPECT_EQ(d.pageSizePolicy, 2);
  EXPECT_EQ(TextOf(d.outputFilePath), u"");
  EXPECT_EQ(TextOf(d.holdUserName), u"");
  EXPECT_EQ(TextOf(d.holdPin), u"");
  EXPECT_EQ(d.blockPostScriptEscapes, 0);
  EXPECT_EQ(d.watermarkMarginAdjust, 1);
  EXPECT_EQ(d.accountNumberOn, 0);
  EXPECT_EQ(TextOf(d.accountNumber), u"");
  EXPECT_EQ(d.faxCover.coverParts, 7u);
  EXPECT_EQ(d.faxCover.resolution, 0);
  EXPECT_EQ(d.faxCover.sendCoverPage, 0);
  EXPECT_EQ(TextOf(d.faxCover.comments), u"");
  EXPECT_EQ(d.suppressOutput, 0);
  EXPECT_EQ(d.keepDuplicateHeldJobs, 0);
  EXPECT_EQ(d.watermarkByEscape, 0);
}

// The signature is stored little-endian: the record's bytes 4 to 7 read X, V, R, Q.
TEST(DevmodeDefaults, SignatureBytesReadXVRQ) {
  const PluginDevmode d = DefaultedRecord();
  EXPECT_EQ(std::memcmp(Bytes(&d) + 4, "XVRQ", 4), 0);
}

TEST(DevmodeDefaults, LeavesUnassignedFieldsAndPaddingAsTheBufferHeldThem) {
  PluginDevmode d = FilledRecord();
  ASSERT_TRUE(SetDevmodeDefaults(&d));
  // Offsets count bytes from the start of the record, and the two watermarks begin at 24 and 728.
  // In the last range, 128 two-byte characters of profileName and four bytes of profileApplied
  // make up the 260 bytes from 7388 to 7648. A layout change moves these numbers.
  const struct {
    const char* what;
    size_t from, to;
  } kept[] = {
      {"watermarkOverPage", 20, 24},
      {"watermarkFirst padding after intensity", 24 + 666, 24 + 668},
      {"watermarkFirst padding after unitsInches", 24 + 673, 24 + 680},
      {"watermarkOther padding after intensity", 728 + 666, 728 + 668},
      {"watermarkOther padding after unitsInches", 728 + 673, 728 + 680},
      {"padding after holdPin", 2526, 2528},
      {"padding after accountNumber", 2574, 2576},
      {"faxCover padding after resolution", 2580 + 514, 2580 + 516},
      {"profileName and profileApplied", 7388, 7648},
  };
  for (const auto& range : kept) EXPECT_TRUE(StillFilled(&d, range.from, range.to)) << range.what;
}

// Emptying a text field writes its first character only.
TEST(DevmodeDefaults, EmptyTextIsATerminatorInTheFirstCharacter) {
  PluginDevmode d = FilledRecord();
  SetDevmodeDefaults(&d);
  const WCHAR* emptied[] = {d.watermarkFirst.name,     d.watermarkOther.text,     d.outputFilePath,
                            d.holdPin,                 d.accountNumber,           d.faxCover.recipientFax,
                            d.faxCover.senderAddress,  d.faxCover.reservedText,   d.faxCover.comments};
  for (const WCHAR* text : emptied) {
    EXPECT_EQ(text[0], 0);
    // Two fill bytes read as one character. Old buffer content stays behind the terminator, so
    // equal texts do not imply equal bytes.
    EXPECT_EQ(text[1], 0xCDCD);
  }
}

TEST(DevmodeDefaults, SubRecordsMatchTheirOwnDefaults) {
  PluginDevmode d = FilledRecord();
  SetDevmodeDefaults(&d);

  // Each stand-alone struct gets the same fill as the full record, so bytes its defaults skip
  // still compare equal.
  FaxCoverInfo fax;
  std::memset(&fax, kFill, sizeof(fax));
  SetFaxCoverDefaults(&fax);
  EXPECT_EQ(std::memcmp(&fax, &d.faxCover, sizeof(fax)), 0);

  ColorSettings color;
  std::memset(&color, kFill, sizeof(color));
  EXPECT_EQ(SetColorDefaults(&color), &color);
  EXPECT_EQ(std::memcmp(&color, &d.color, sizeof(color)), 0);
  // Starting from 0xCD, this shows that every byte was really written as zero.
  EXPECT_TRUE(std::all_of(Bytes(&color), Bytes(&color) + sizeof(color), [](unsigned char b) { return b == 0; }));

  WatermarkSpec watermark;
  std::memset(&watermark, kFill, sizeof(watermark));
  SetWatermarkDefaults(&watermark);
  EXPECT_EQ(std::memcmp(&watermark, &d.watermarkFirst, sizeof(watermark)), 0);
  EXPECT_EQ(std::memcmp(&watermark, &d.watermarkOther, sizeof(watermark)), 0);
}

// Defaults and range rules must be changed together: a default outside its own range would be
// replaced here, and the comparison would fail.
TEST(DevmodeDefaults, DefaultsPassValidationUnchanged) {
  PluginDevmode d = DefaultedRecord();
  const PluginDevmode before = d;
  ASSERT_TRUE(ValidateDevmode(&d));
  EXPECT_EQ(std::memcmp(&before, &d, sizeof(d)), 0);
}

// The first two calls have no result to check, so returning without a crash is their whole test.
TEST(RecordOperations, NullPointersDoNothingAndReportFalse) {
  SetWatermarkDefaults(nullptr);
  SetFaxCoverDefaults(nullptr);
  EXPECT_EQ(SetColorDefaults(nullptr), nullptr);
  EXPECT_FALSE(SetDevmodeDefaults(nullptr));
  EXPECT_FALSE(ValidateWatermark(nullptr));
  EXPECT_FALSE(ValidateDevmode(nullptr));
}

}  // namespace
