// The text reader of qvx print: a text document's bytes decoded into lines, piece by piece, so
// that a document of any length is read in the memory of one piece; a line longer than a piece
// comes in pieces too.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// How a text document's bytes are read: Detect takes UTF-8 (with or without its byte order mark)
// when every byte sequence is UTF-8, and Windows-1252 otherwise.
enum class TextEncoding { Detect, Utf8, Windows1252 };

// Each line, or a piece of a long one: lineEnds is false for every piece but its last.
using LineSink = std::function<void(std::u16string&& text, bool lineEnds)>;
using ByteLineSink = std::function<void(std::string_view text, bool lineEnds)>;

// Splits bytes into lines piece by piece; lines end in LF, CR LF or CR, also when a line end is
// cut between two pieces. A line is held up to kLongLine bytes; beyond that its text goes out in
// pieces, each cut before a UTF-8 sequence rather than inside one.
class LineSplitter {
 public:
  static constexpr size_t kLongLine = 64 * 1024;
  void Feed(std::string_view piece, const ByteLineSink& sink);
  void Finish(const ByteLineSink& sink);

 private:
  std::string line_;
  bool afterCr_ = false;  // an LF right after a CR ends no further line
  bool open_ = false;     // a piece of the current line has gone out
};

// Decodes the lines of a text piece by piece, in UTF-8 (a byte order mark first is dropped) or
// Windows-1252.
class LineDecoder {
 public:
  explicit LineDecoder(TextEncoding encoding);  // Utf8 or Windows1252
  void Feed(std::string_view piece, const LineSink& sink);
  void Finish(const LineSink& sink);

 private:
  LineSplitter splitter_;
  bool first_ = true;
  bool continued_ = false;  // the last text went out as a piece of a line
  std::function<std::u16string(std::string_view)> decode_;
};

// A sink that keeps each line whole in lines, the pieces of a long one joined.
LineSink CollectLines(std::vector<std::u16string>& lines);

// The document's text, one entry per line, for texts held in memory.
struct TextDocument {
  std::vector<std::u16string> lines;
};
TextDocument DecodeText(std::string_view bytes, TextEncoding encoding);

// The encoding of the file: Detect resolved by reading it through once. Throws qvx::Failure
// naming the document when it cannot be read.
TextEncoding ResolveEncoding(const std::filesystem::path& path, TextEncoding encoding);
// Reads the file's lines in that (resolved) encoding. Throws qvx::Failure as above.
void ReadTextLines(const std::filesystem::path& path, TextEncoding encoding, const LineSink& sink);

}  // namespace qvx
