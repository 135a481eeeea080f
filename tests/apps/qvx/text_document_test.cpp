// How qvx print reads a text document's bytes (UTF-8 when they are UTF-8, byte order mark or not,
// Windows-1252 otherwise, or what --encoding says; lines end in LF, CR LF or CR) and pages them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text_codes.h"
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
  // In the stray byte case the first line alone is valid UTF-8, but \xe9 before j is not, so both
  // lines become Windows-1252 and \xc3\xa9 turns into two characters. With UTF-8 asked for, a bad
  // byte becomes U+FFFD instead. A line end at the very end adds no empty line.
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
  for (const Case& c : cases) {
    EXPECT_EQ(qvx::DecodeText(c.bytes, c.encoding).lines, c.lines) << c.name;
    // Read in pieces of every size, the text is the same: sequences and line ends cut between two
    // pieces are joined again.
    const TextEncoding resolved = c.encoding != TextEncoding::Detect ? c.encoding
                                  : qvx::DecodeText(c.bytes, TextEncoding::Utf8).lines == c.lines
                                      ? TextEncoding::Utf8
                                      : TextEncoding::Windows1252;
    // At size 1 the two bytes of \xc3\xa9 arrive apart, and so do CR and LF, which must still end
    // only one line.
    for (size_t size = 1; size <= c.bytes.size(); ++size) {
      std::vector<std::u16string> lines;
      const qvx::LineSink sink = qvx::CollectLines(lines);
      // Takes a settled encoding rather than Detect, hence the choice above: UTF-8 if that
      // decoding gives the expected lines, Windows-1252 if not.
      qvx::LineDecoder decoder(resolved);
      for (size_t at = 0; at < c.bytes.size(); at += size) decoder.Feed(std::string_view(c.bytes).substr(at, size), sink);
      // Delivers a last line that has no line end, such as the final "e".
      decoder.Finish(sink);
      EXPECT_EQ(lines, c.lines) << c.name << " in pieces of " << size;
    }
  }
}

TEST(TextPages, LongLinesWrapAndFormFeedsStartPages) {
  qvx::TextLayout layout{};
  // Pages of two lines by four columns keep the expected results short.
  layout.lines = 2;
  layout.columns = 4;
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;
    std::vector<std::vector<std::u16string>> pages;
  };
  // The tab after "a" fills up to column 8: "a" and three spaces, four more spaces, then "b" on a
  // third line and so on page two. In the form feed case the page is already full when the feed
  // comes, and no empty page may appear between.
  const std::vector<Case> cases = {
      {"a long line wraps", {u"abcdefghij"}, {{u"abcd", u"efgh"}, {u"ij"}}},
      {"also before a form feed", {u"abcdefgh\fxy"}, {{u"abcd", u"efgh"}, {u"xy"}}},
      {"tabs stop every 8 columns", {u"a\tb"}, {{u"a   ", u"    "}, {u"b"}}},
      {"empty lines count", {u"", u"", u"x"}, {{u"", u""}, {u"x"}}},
      {"a trailing form feed adds no page", {u"x\f"}, {{u"x"}}},
      {"wide characters take two columns", {u"\u4e2d\u6587\u5b57"}, {{u"\u4e2d\u6587", u"\u5b57"}}},
      {"marks take none and stay with their letter", {u"e\u0301e\u0301e\u0301e\u0301x"},
       {{u"e\u0301e\u0301e\u0301e\u0301", u"x"}}},
      {"a character beyond the basic plane is never cut", {u"abc\U0001F600d"}, {{u"abc", u"\U0001F600d"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvx::Paginate({c.lines}, layout), c.pages) << c.name;
    // A line that comes in pieces of any size pages the same.
    for (size_t size = 1; size <= 4; ++size) {
      // Sizes count UTF-16 units, so size 1 cuts surrogate pairs and parts a letter from its mark.
      std::vector<std::vector<std::u16string>> pages;
      qvx::TextPager pager(layout, [&](std::vector<std::u16string>&& lines) { pages.push_back(std::move(lines)); });
      for (const std::u16string& line : c.lines) {
        for (size_t at = 0; at < line.size(); at += size) pager.Continue(std::u16string_view(line).substr(at, size));
        // An empty line makes no Continue call at all; this call is what makes it count.
        pager.EndLine();
      }
      pager.Finish();
      EXPECT_EQ(pages, c.pages) << c.name << " in pieces of " << size;
    }
  }
}

TEST(TextDecoding, AVeryLongLineComesInPiecesCutBetweenCharacters) {
  // 300 KiB without a line end, of three-byte characters that the pieces of 64 KiB cut, then a
  // short line.
  std::string line;
  while (line.size() < 300 * 1024) line += "\xe4\xb8\xad";
  // 65536 is 3 × 21845 + 1, so the first piece fed ends one byte into a character.
  const std::string bytes = line + "\nend";
  // The flag tells whether the line ends with that piece.
  std::vector<std::pair<std::string, bool>> pieces;
  qvx::LineSplitter splitter;
  const qvx::ByteLineSink sink = [&](std::string_view text, bool lineEnds) { pieces.emplace_back(text, lineEnds); };
  for (size_t at = 0; at < bytes.size(); at += 64 * 1024) splitter.Feed(std::string_view(bytes).substr(at, 64 * 1024), sink);
  splitter.Finish(sink);
  // Stops here if the line was not split, since the checks below would then prove little.
  ASSERT_GT(pieces.size(), 3u);
  std::string joined;
  // Leaves out the last piece, the short line "end".
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].first.size(), 2 * qvx::LineSplitter::kLongLine) << "piece " << i << " held too much";
    EXPECT_TRUE(qvx::IsUtf8(pieces[i].first)) << "piece " << i << " cuts a character";
    // Only the piece before "end" closes the long line: with six pieces, 0 to 3 carry false and 4
    // carries true.
    EXPECT_EQ(pieces[i].second, i + 2 == pieces.size()) << "piece " << i;
    joined += pieces[i].first;
  }
  EXPECT_EQ(joined, line);
  // The bytes have no final line end, yet the last piece is marked as ending its line.
  EXPECT_EQ(pieces.back(), std::make_pair(std::string("end"), true));
}

}  // namespace
