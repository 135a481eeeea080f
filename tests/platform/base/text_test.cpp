/*
 * Checks the wide-string functions for comparison, bounded copy and length, null input included.
 * The comparison table runs each pair in both directions.
 */
#include <gtest/gtest.h>
#include <winbase.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, because only its sign is defined, not its size.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(WideText, CaseInsensitiveComparison) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int order;
  };
  const Case cases[] = {
      {u"%PrinterName%", u"%printername%", 0},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9", 0},
      {u"\u0160koda", u"\u0161KODA", 0},
      {u"\u0416\u0401", u"\u0436\u0451", 0},
      {u"abc", u"abd", -1},
      {u"ab", u"abc", -1},
      {u"b", u"A", 1},
      {u"", u"", 0},
      {nullptr, u"", -1},
      {nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.order, Sign(lstrcmpiW(c.a, c.b)));
    EXPECT_EQ(-c.order, Sign(lstrcmpiW(c.b, c.a)));
  }
  EXPECT_NE(0, lstrcmpW(u"abc", u"ABC"));
  // The length 6 stops the comparison before xyz, and -1 means up to the terminator.
  EXPECT_EQ(CSTR_EQUAL, CompareStringOrdinal(u"%DATE%xyz", 6, u"%date%", -1, TRUE));
  EXPECT_EQ(CSTR_LESS_THAN, CompareStringOrdinal(u"%DATE%", 6, u"%date%", -1, FALSE));
}

TEST(WideText, BoundedCopyTruncatesAndTerminates) {
  WCHAR buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(buffer, lstrcpynW(buffer, u"abcdefgh", 4));
  EXPECT_EQ(std::u16string(u"abc"), buffer);
  // The limit of 4 counts the terminator, so only elements 0 to 3 are written.
  EXPECT_EQ(u'x', buffer[4]);
  lstrcpynW(buffer, u"ab", 6);
  EXPECT_EQ(2, lstrlenW(buffer));
  lstrcpynW(buffer, u"zzz", 1);
  EXPECT_EQ(0, lstrlenW(buffer));
  EXPECT_EQ(0, lstrlenW(nullptr));
}

}  // namespace
