/*
 * Checks how percent-delimited variables in a watermark's text are expanded for printing, for
 * preview and for validation. Most cases go through the fixture's Expand, which passes a fixed
 * time and a full-sized buffer and checks the reported size on the way. The tests of the size
 * query and of absent inputs call the expansion directly, since they need small or missing
 * buffers. Name matching and validation are tested through their own entry points. The expected
 * dates and times rely on the fixed moment and the C locale.
 */
#include <gtest/gtest.h>
#include <winbase.h>
#include <winnls.h>

#include <string>
#include <vector>

#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "watermark_text.h"

namespace {

using panelkit::ExpandCheck;
using panelkit::ExpandMode;
using panelkit::ExpandPreview;
using panelkit::ExpandPrint;
using panelkit::kExpansionCapacity;

// Any printer handle will do for the variables that do not ask the spooler.
const HANDLE kPrinter = reinterpret_cast<HANDLE>(0x1234);

// 5 March 2004, 14:07:09, a Friday; the C locale formats it as 3/5/2004, "Friday, March 5, 2004"
// and 2:07:09 PM.
constexpr SYSTEMTIME kMarch5{2004, 3, 5, 5, 14, 7, 9, 0};

// The text stays empty when ok is false, so failed cases can be compared with length 0.
struct Expansion {
  bool ok;
  std::u16string text;
};

class WatermarkText : public ui_test::PanelkitStrings {
 protected:
  static Expansion Expand(const std::u16string& source, ExpandMode mode, int page = 1) {
    // The buffer is filled with a visible character, so the terminator has to come from the
    // expansion itself.
    std::vector<WCHAR> output(kExpansionCapacity, u'#');
    DWORD capacity = kExpansionCapacity;
    const bool ok = panelkit::ExpandWatermarkText(kPrinter, nullptr, source.c_str(), page, &kMarch5, mode,
                                                  output.data(), &capacity);
    if (!ok) {
      EXPECT_EQ(0u, capacity) << "a failed expansion reports no size";
      return {false, {}};
    }
    // The reported size includes the terminator.
    EXPECT_EQ(std::char_traits<char16_t>::length(output.data()) + 1, capacity);
    return {true, output.data()};
  }

  static std::u16string ProcessUser() {
    WCHAR name[256] = {};
    DWORD size = 256;
    EXPECT_TRUE(GetUserNameW(name, &size));
    return name;
  }
};

TEST_F(WatermarkText, ExpandsByModeAsTheTableSays) {
  struct Case {
    const char16_t* source;
    ExpandMode mode;
    int page;
    bool ok;
    const char16_t* text;
  };
  // The modes differ in what they do with a variable they cannot resolve: print and check fail,
  // preview drops it and goes on. Check also accepts the user name but puts nothing in its place.
  // In the row with two adjacent variables, the percent pair in the middle closes one and opens
  // the next; it is not the escape for a single percent sign.
  const Case cases[] = {
      {u"User:  %Username%", ExpandCheck, 1, true, u"User:  "},
      {u"%Time% %DateLong%", ExpandPreview, 1, true, u"2:07:09 PM Friday, March 5, 2004"},
      {u"%Time% %DateLong%", ExpandCheck, 1, true, u"2:07:09 PM Friday, March 5, 2004"},
      {u"%dateshort%", ExpandPreview, 1, true, u"3/5/2004"},
      {u"%dateddmmyyyy%", ExpandCheck, 1, true, u"05/03/2004"},
      {u"%timemil%", ExpandCheck, 1, true, u"14:07:09"},
      {u"%timehrmn%", ExpandCheck, 1, true, u"2:07 PM"},
      {u"%timemil%%dateddmmyyyy%", ExpandCheck, 1, true, u"14:07:0905/03/2004"},
      {u"50%% off", ExpandPrint, 3, true, u"50% off"},
      {u"50%% off", ExpandPreview, 1, true, u"50% off"},
      {u"50%% off", ExpandCheck, 1, true, u"50% off"},
      {u"100% sure", ExpandPrint, 1, false, u""},
      {u"100% sure", ExpandCheck, 1, false, u""},
      {u"100% sure", ExpandPreview, 1, true, u"100sure"},
      {u"abc %", ExpandPreview, 1, true, u"abc "},
      {u"Page %pagenumber%", ExpandPrint, 7, true, u"Page 7"},
      {u"Page %PAGENUMBER%", ExpandPreview, 1, true, u"Page 1"},
      {u"a%nosuch%b", ExpandPrint, 1, false, u""},
      {u"a%nosuch%b", ExpandCheck, 1, false, u""},
      {u"a%nosuch%b", ExpandPreview, 1, true, u"ab"},
      {u"", ExpandPrint, 1, true, u""},
      {u"no variables", ExpandPrint, 1, true, u"no variables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source, c.source + std::char_traits<char16_t>::length(c.source)) + " mode " +
                 std::to_string(c.mode));
    const Expansion result = Expand(c.source, c.mode, c.page);
    EXPECT_EQ(c.ok, result.ok);
    if (c.ok) {
      EXPECT_EQ(std::u16string(c.text), result.text);
    }
  }
}

TEST_F(WatermarkText, UserNameAndHostInPreviewAreTheProcessesOwn) {
  EXPECT_EQ(u"User:  " + ProcessUser(), Expand(u"User:  %Username%", ExpandPreview).text);
  // Room for the 15 characters a computer name may have, plus the terminator.
  WCHAR host[16] = {};
  DWORD size = 16;
  ASSERT_TRUE(GetComputerNameW(host, &size));
  EXPECT_EQ(u"on " + std::u16string(host), Expand(u"on %hostname%", ExpandPreview).text);
}

TEST_F(WatermarkText, PrintModeNeedsTheJobsOwner) {
  // Without the printer's device context there is no job to ask for its owner.
  EXPECT_FALSE(Expand(u"User: %Username%", ExpandPrint).ok);
  // A printer handle the spooler does not know names no printer and no model.
  EXPECT_FALSE(Expand(u"%printer%", ExpandCheck).ok);
  // Preview drops the model name it cannot find and keeps the brackets around it.
  EXPECT_EQ(u"[]", Expand(u"[%modelname%]", ExpandPreview).text);
}

TEST_F(WatermarkText, ResultsThatReachTheCapacityFail) {
  // "%datelong%" (10 characters) becomes 21 characters; a value must leave the result with its
  // terminator below 2048 characters, a literal run only within them.
  const auto withDate = [](size_t literal) { return std::u16string(literal, u'x') + u"%datelong%"; };
  struct Case {
    std::u16string source;
    ExpandMode mode;
    bool ok;
    size_t length;
  };
  // 2025 literal characters and the 21 of the date make 2046, or 2047 with the terminator, which
  // is below the limit. One more literal character makes 2048 and the date no longer fits. A
  // purely literal text of 2047 characters also needs 2048 with its terminator, yet passes.
  const Case cases[] = {
      {withDate(2025), ExpandCheck, true, 2046},
      {withDate(2026), ExpandCheck, false, 0},
      {withDate(2026), ExpandPrint, false, 0},
      {withDate(2026), ExpandPreview, true, 2026},  // the value that does not fit is dropped
      {std::u16string(2047, u'y'), ExpandPrint, true, 2047},
      {std::u16string(2048, u'y'), ExpandPreview, false, 0},  // the source itself is too long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source.size()) + " mode " + std::to_string(c.mode));
    const Expansion result = Expand(c.source, c.mode);
    EXPECT_EQ(c.ok, result.ok);
    EXPECT_EQ(c.length, result.text.size());
  }
}

TEST_F(WatermarkText, CallersMayAskForTheSizeFirst) {
  // With no buffer the call only reports the size needed: "Page 12" has 7 characters, and the
  // terminator makes 8.
  DWORD capacity = 0;
  ASSERT_TRUE(panelkit::ExpandWatermarkText(kPrinter, nullptr, u"Page %pagenumber%", 12, &kMarch5, ExpandPrint,
                                            nullptr, &capacity));
  EXPECT_EQ(8u, capacity);

  WCHAR small[4] = {u'#', u'#', u'#', u'#'};
  // A buffer that is too small still gives a true result, so a caller must compare the returned
  // size with its own to know whether text was written.
  capacity = 4;
  ASSERT_TRUE(panelkit::ExpandWatermarkText(kPrinter, nullptr, u"Page %pagenumber%", 12, &kMarch5, ExpandPrint,
                                            small, &capacity));
  EXPECT_EQ(8u, capacity);
  EXPECT_EQ(u'#', small[0]) << "a buffer that is too small is left alone";

  // A marker value: calls without a printer or a source return before they touch the size, unlike
  // a failed expansion, which sets it to 0.
  capacity = 77;
  EXPECT_FALSE(panelkit::ExpandWatermarkText(nullptr, nullptr, u"text", 1, &kMarch5, ExpandPrint, small, &capacity));
  EXPECT_FALSE(panelkit::ExpandWatermarkText(kPrinter, nullptr, nullptr, 1, &kMarch5, ExpandPrint, small, &capacity));
  EXPECT_EQ(77u, capacity) << "absent inputs leave the capacity untouched";
}

TEST_F(WatermarkText, VariableNamesMatchWithoutRegardToCaseWithinTheSource) {
  // The last argument is the length of the source. Here it covers just the token, and the text
  // after it does not disturb the match.
  EXPECT_TRUE(panelkit::MatchVariableName(IDS_VAR_TIME, u"%TIME% and more", 6));
  // Both names begin alike, but the closing percent sign is part of the comparison, so the shorter
  // variable does not match the longer one.
  EXPECT_FALSE(panelkit::MatchVariableName(IDS_VAR_TIME, u"%timemil%", 9));
  EXPECT_FALSE(panelkit::MatchVariableName(IDS_VAR_TIMEMIL, u"%time%", 6));
  EXPECT_FALSE(panelkit::MatchVariableName(IDS_VAR_TIME, u"%time", 5)) << "source shorter than the token";
  EXPECT_FALSE(panelkit::MatchVariableName(IDS_VAR_TIME, u"%time%", 7)) << "length beyond the source";
  // The source does begin with the variable and is longer than 2048 characters, so it is the
  // length of 2048 itself that is refused.
  const std::u16string longSource = u"%time%" + std::u16string(2100, u'x');
  EXPECT_FALSE(panelkit::MatchVariableName(IDS_VAR_TIME, longSource.c_str(), 2048));
}

TEST_F(WatermarkText, ValidationIsTheCheckModeExpansion) {
  // The user name passes although no device context is given, because check mode does not need the
  // job's owner; print mode would fail here.
  EXPECT_TRUE(panelkit::ValidateWatermarkText(kPrinter, nullptr, u"User:  %Username%"));
  EXPECT_TRUE(panelkit::ValidateWatermarkText(kPrinter, nullptr, u"%Time% %DateLong%"));
  EXPECT_FALSE(panelkit::ValidateWatermarkText(kPrinter, nullptr, u"100% sure"));
  EXPECT_FALSE(panelkit::ValidateWatermarkText(kPrinter, nullptr, u"%nosuch%"));
}

}  // namespace
