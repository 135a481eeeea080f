/*
 * Checks the conversions between UTF-16 and the ANSI and UTF-8 code pages in both directions. The
 * helpers query the size without a buffer, convert into a string of exactly that size and expect
 * both calls to return the same number, so each test that uses them also checks the two-call
 * pattern. Tests of limits and refusals call the functions directly, because they need the plain
 * return value. Where an error code is compared, the last error is set to 0 first, so that an
 * older code cannot satisfy the check.
 */
#include <gtest/gtest.h>
#include <winbase.h>

#include <string>

namespace {

// The length is passed explicitly, so no terminator is counted or left in the result. Only the
// second call reports through usedDefault; the null default character selects the code page's own,
// '?'.
std::string ToAnsi(std::u16string_view text, BOOL* usedDefault = nullptr) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  EXPECT_EQ(size, WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                                      nullptr, usedDefault));
  return out;
}

// A size of 0 stands for refused as well as for empty input. Both give an empty string without a
// second call.
std::u16string FromCodePage(UINT codePage, std::string_view bytes, DWORD flags = 0) {
  const int size = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(size), u'\0');
  if (size > 0) {
    EXPECT_EQ(size, MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(),
                                        size));
  }
  return out;
}

// Both default-character arguments have to stay null here: with CP_UTF8 a non-null one makes the
// call fail, as RefusesInvalidArguments shows.
std::string ToUtf8(std::u16string_view text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  EXPECT_EQ(size, WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                                      nullptr, nullptr));
  return out;
}

// The byte values expected of CP_ACP in the other tests hold only for this code page.
TEST(AnsiCodePage, IsWindows1252) { EXPECT_EQ(1252u, GetACP()); }

TEST(AnsiCodePage, MapsTheHighControlRangeAsWindows1252) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  };
  // From 0x80 to 0x9F the byte and the character mostly differ, as with 0x80 and U+20AC. The bytes
  // 0x81 and 0x9D have no character in Windows-1252 and map to the control of the same value. From
  // 0xA0 up, and in ASCII, byte and unit are equal.
  const Case cases[] = {
      {0x80, 0x20AC}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x8C, 0x0152}, {0x91, 0x2018},
      {0x93, 0x201C}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178}, {0x81, 0x0081}, {0x9D, 0x009D},
      {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, u'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << unsigned{c.byte});
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(std::u16string(1, c.unit), FromCodePage(CP_ACP, byte));
    // Starts as TRUE, so the check below passes only if the call itself writes FALSE.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(byte, ToAnsi(std::u16string(1, c.unit), &usedDefault));
    EXPECT_FALSE(usedDefault);
  }
}

// The nine UTF-16 units of the first text give eight bytes, because the surrogate pair takes a
// single '?'.
TEST(AnsiCodePage, UnmappableCharactersBecomeTheDefaultCharacter) {
  BOOL usedDefault = FALSE;
  // A CJK character, Cyrillic, a surrogate pair (one character) and a lone surrogate.
  EXPECT_EQ("a?b?c?d?", ToAnsi(u"a\u4E2Db\u0416c\U0001F600d\xD800", &usedDefault));
  EXPECT_TRUE(usedDefault);

  // U+0100 is not in Windows-1252. The caller's '#' is expected for it, not a plain A as a near
  // match, and the 3 counts 'x', '#' and the terminator.
  const char16_t text[] = u"x\u0100";
  char out[8] = {};
  // The first conversion left this TRUE, so it is cleared to make the second one report for
  // itself.
  usedDefault = FALSE;
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, "#", &usedDefault));
  EXPECT_STREQ("x#", out);
  EXPECT_TRUE(usedDefault);
}

TEST(CodePageConversion, SizeQueriesAndBufferLimits) {
  // The last letter takes one byte in Windows-1252 and two in UTF-8, so with the terminator the
  // sizes are 4 + 1 = 5 and 5 + 1 = 6.
  const char16_t text[] = u"caf\u00E9";
  // -1: terminated input, and the terminator is counted and written.
  EXPECT_EQ(5, WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(6, WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr));
  // With an explicit length of 4 the terminator lies outside the input and is not counted.
  EXPECT_EQ(4, WideCharToMultiByte(CP_ACP, 0, text, 4, nullptr, 0, nullptr, nullptr));

  char exact[5];
  EXPECT_EQ(5, WideCharToMultiByte(CP_ACP, 0, text, -1, exact, 5, nullptr, nullptr));
  EXPECT_STREQ("caf\xE9", exact);

  // One byte short of the six that UTF-8 needs: the call returns 0, not the count of what would
  // have fitted.
  char small[5] = {};
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, text, -1, small, 5, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());

  // Room for the four letters but not for their terminator, which makes it five.
  WCHAR wide[4];
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(5, MultiByteToWideChar(CP_ACP, 0, "abcd", -1, nullptr, 0));
}

TEST(CodePageConversion, RefusesInvalidArguments) {
  struct Case {
    const char* name;
    int result;
  };
  char out[4];
  BOOL used = FALSE;
  // The calls run while the table is built, so only their results can be compared afterwards; the
  // error code is checked on a separate call below.
  const Case cases[] = {
      {"zero-length input", WideCharToMultiByte(CP_ACP, 0, u"a", 0, out, 4, nullptr, nullptr)},
      {"no input", WideCharToMultiByte(CP_ACP, 0, nullptr, 1, out, 4, nullptr, nullptr)},
      {"negative capacity", WideCharToMultiByte(CP_ACP, 0, u"a", 1, out, -2, nullptr, nullptr)},
      {"utf-8 default flag", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 4, nullptr, &used)},
      {"unknown code page", WideCharToMultiByte(437, 0, u"a", 1, out, 4, nullptr, nullptr)},
      {"capacity without buffer", MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, c.result);
  }
  // A length of 0 is refused even for a size query. It does not mean empty input.
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "a", 0, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// Covers each UTF-8 length: 1 + 2 + 3 + 4 + 4 + 1 = 15 bytes for eight UTF-16 units, two of the
// characters being surrogate pairs.
TEST(Utf8Conversion, RoundTripsSurrogatePairs) {
  const std::u16string text = u"A\u00E9\u20AC\U0001F600\U00010348z";
  const std::string utf8 = ToUtf8(text);
  EXPECT_EQ("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF0\x90\x8D\x88z", utf8);
  EXPECT_EQ(text, FromCodePage(CP_UTF8, utf8));
}

TEST(Utf8Conversion, NeverSplitsACharacterAtTheBufferEnd) {
  // Three bytes fit "A" plus only part of the four-byte character: that is too small.
  char out[3] = {};
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"A\U0001F600", 3, out, 3, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  // The other direction: "A" and a surrogate pair need three units, and two would hold only half
  // of the pair.
  WCHAR wide[2] = {};
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "A\xF0\x9F\x98\x80", 5, wide, 2));
}

TEST(Utf8Conversion, IllFormedInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  // A broken sequence gives one U+FFFD for as much of it as could have begun a character. E2 82 is
  // such a beginning and gives one; C0 can start nothing, ED cannot be followed by A0 nor F4 by
  // 90, so there each byte gives its own.
  const Case cases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence", "a\xE2\x82z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at end", "ok\xF0\x9F", u"ok\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, FromCodePage(CP_UTF8, c.bytes));
    // The same bytes are refused under the strict flag, already at the size query.
    SetLastError(0);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                     nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
  }
}

TEST(Utf8Conversion, LoneSurrogatesBecomeReplacementOrFailWhenAsked) {
  // The literals are split before "b" because it is a hex digit and would otherwise be read as
  // part of the escape.
  EXPECT_EQ("a\xEF\xBF\xBD" "b\xEF\xBF\xBD", ToUtf8(u"a\xDC00" u"b\xD800"));
  SetLastError(0);
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xDC00", 2, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

}  // namespace
