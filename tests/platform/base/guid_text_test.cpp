/*
 * Checks that a GUID converts between its braced text and its fields, with hex digits read in
 * either case and written in upper case.
 */
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>

namespace {

TEST(GuidText, ParsesAndFormatsTheBracedForm) {
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromString(u"{5b0c2a31-7E4D-4c1a-9F3B-2d6e8a1c4f70}", &clsid));
  const CLSID expected = {0x5B0C2A31, 0x7E4D, 0x4C1A, {0x9F, 0x3B, 0x2D, 0x6E, 0x8A, 0x1C, 0x4F, 0x70}};
  EXPECT_TRUE(IsEqualGUID(expected, clsid));

  // 38 characters and the terminator; with room for 38 nothing is returned.
  WCHAR text[39];
  EXPECT_EQ(39, StringFromGUID2(clsid, text, 39));
  EXPECT_EQ(std::u16string(u"{5B0C2A31-7E4D-4C1A-9F3B-2D6E8A1C4F70}"), text);
  EXPECT_EQ(0, StringFromGUID2(clsid, text, 38));
}

TEST(GuidText, RefusesMalformedText) {
  const char16_t* const cases[] = {
      u"5B0C2A31-7E4D-4C1A-9F3B-2D6E8A1C4F70",     u"{5B0C2A31-7E4D-4C1A-9F3B-2D6E8A1C4F7}",
      u"{5B0C2A31-7E4D-4C1A-9F3B-2D6E8A1C4F700}",  u"{5B0C2A31+7E4D-4C1A-9F3B-2D6E8A1C4F70}",
      u"{5B0C2A3G-7E4D-4C1A-9F3B-2D6E8A1C4F70}",   u"",
  };
  for (const char16_t* text : cases) {
    // The sevens are a marker: refused text must leave the caller's value as it was.
    CLSID clsid = {7, 7, 7, {7}};
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(text, &clsid)) << std::string(text, text + 1);
    EXPECT_EQ(7u, clsid.Data1);
  }
}

}  // namespace
