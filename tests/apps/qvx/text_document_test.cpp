// How qvx print reads a text document's bytes (UTF-8 when they are UTF-8, byte order mark or not,
// Windows-1252 otherwise, or what --encoding says; lines end in LF, CR LF or CR) and pages them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_document.h"

namespace {

using qvx::TextEncoding;

TEST(TextDecoding, DetectsUtf8AndFallsBackToWindows1252) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {"utf-8", "caf\xc3\xa9\n", TextEncoding::Detect, {u"café"}},
      {"utf-8 with its mark", "\xef\xbb\xbf" "caf\xc3\xa9", TextEncoding::Detect, {u"café"}},
      {"latin-1", "caf\xe9 na\xefve\n", TextEncoding::Detect, {u"café naïve"}},
      {"windows-1252", "\x80 5, \x93quoted\x94", TextEncoding::Detect, {u"€ 5, “quoted”"}},
      {"one stray byte makes the whole file Windows-1252", "caf\xc3\xa9\nd\xe9j\xe0", TextEncoding::Detect,
       {u"cafÃ©", u"déjà"}},
      {"asked for Windows-1252", "caf\xc3\xa9", TextEncoding::Windows1252, {u"cafÃ©"}},
      {"asked for UTF-8", "caf\xe9", TextEncoding::Utf8, {u"caf\uFFFD"}},
      {"line ends", "a\nb\r\nc\rd\n\ne", TextEncoding::Detect, {u"a", u"b", u"c", u"d", u"", u"e"}},
      {"characters beyond the basic plane", "\xf0\x9f\x98\x80", TextEncoding::Detect, {u"\U0001F600"}},
  };
  for (const Case& c : cases) EXPECT_EQ(qvx::DecodeText(c.bytes, c.encoding).lines, c.lines) << c.name;
}

TEST(TextPages, LongLinesWrapAndFormFeedsStartPages) {
  qvx::TextLayout layout{};
  layout.lines = 2;
  layout.columns = 4;
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;
    std::vector<std::vector<std::u16string>> pages;
  };
  const std::vector<Case> cases = {
      {"a long line wraps", {u"abcdefghij"}, {{u"abcd", u"efgh"}, {u"ij"}}},
      {"also before a form feed", {u"abcdefgh\fxy"}, {{u"abcd", u"efgh"}, {u"xy"}}},
      {"tabs stop every 8 columns", {u"a\tb"}, {{u"a   ", u"    "}, {u"b"}}},
      {"empty lines count", {u"", u"", u"x"}, {{u"", u""}, {u"x"}}},
      {"a trailing form feed adds no page", {u"x\f"}, {{u"x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(qvx::Paginate({c.lines}, layout), c.pages) << c.name;
}

}  // namespace
