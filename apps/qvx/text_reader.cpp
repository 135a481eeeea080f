/*
 * Reads bytes in blocks, splits them into lines and decodes each line to UTF-16. LineSplitter
 * works on the raw bytes and holds an unfinished line between calls; LineDecoder wraps it and
 * passes decoded text to the caller's sink. Finish must follow the last Feed, as it sends a last
 * line that has no line end. Detect has to be resolved before decoding starts, so for a file that
 * means one pass to check the bytes and another to read them.
 */
#include "text_reader.h"

#include <fstream>

#include "command.h"
#include "text_codes.h"

namespace qvx {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr size_t kPiece = 64 * 1024;

// Calls read with each piece of the file in turn.
template <typename Read>
void ForEachPiece(const std::filesystem::path& path, Read read) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path.string() + ": cannot read the document");
  std::string piece(kPiece, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and sets the fail bit, so gcount tells how many bytes
    // are real; it may be 0, which Feed ignores.
    read(std::string_view(piece.data(), static_cast<size_t>(in.gcount())));
  }
  if (in.bad()) throw Failure(path.string() + ": cannot read the document");
}

}  // namespace

// Line ends are single bytes in both encodings and never inside a UTF-8 sequence, so the bytes
// split into lines before they are decoded.
void LineSplitter::Feed(std::string_view piece, const ByteLineSink& sink) {
  for (size_t at = 0; at < piece.size();) {
    if (afterCr_) {
      afterCr_ = false;
      if (piece[at] == '\n') {
        ++at;
        continue;
      }
    }
    const size_t end = piece.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      line_.append(piece.substr(at));
      if (line_.size() >= kLongLine) {
        // Back over the continuation bytes at the end to the sequence they belong to.
        size_t cut = line_.size() - 1;
        while (cut > 0 && line_.size() - cut < 4 && (static_cast<unsigned char>(line_[cut]) & 0xC0) == 0x80) --cut;
        // If the line ends in E2 82, cut stops at E2 and both bytes wait for the next piece. If no
        // lead byte is found there, everything goes out.
        if ((static_cast<unsigned char>(line_[cut]) & 0xC0) != 0xC0) cut = line_.size();
        sink(std::string_view(line_).substr(0, cut), false);
        line_.erase(0, cut);
        open_ = true;
      }
      return;
    }
    line_.append(piece.substr(at, end - at));
    sink(line_, true);
    line_.clear();
    open_ = false;
    afterCr_ = piece[end] == '\r';
    at = end + 1;
  }
}

void LineSplitter::Finish(const ByteLineSink& sink) {
  // With open_ set, even an empty text has to go out, because the receiver still waits for
  // lineEnds.
  if (!line_.empty() || open_) sink(line_, true);
  line_.clear();
  afterCr_ = false;
  open_ = false;
}

// The function captures this, so a decoder must stay where it was built. Only the first text is
// checked for the mark, and it cannot be cut there, since the splitter holds back short texts.
LineDecoder::LineDecoder(TextEncoding encoding)
    : decode_([this, encoding](std::string_view bytes) {
        const bool first = first_;
        first_ = false;
        if (encoding == TextEncoding::Windows1252) return FromAnsi(bytes);
        if (first && bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
        return FromUtf8(bytes);
      }) {}

void LineDecoder::Feed(std::string_view piece, const LineSink& sink) {
  splitter_.Feed(piece, [&](std::string_view text, bool lineEnds) {
    continued_ = !lineEnds;
    sink(decode_(text), lineEnds);
  });
}

void LineDecoder::Finish(const LineSink& sink) {
  splitter_.Finish([&](std::string_view text, bool) {
    std::u16string decoded = decode_(text);
    // A byte order mark alone is no line.
    if (!decoded.empty() || continued_) sink(std::move(decoded), true);
  });
  continued_ = false;
}

LineSink CollectLines(std::vector<std::u16string>& lines) {
  return [&lines, open = false](std::u16string&& text, bool lineEnds) mutable {
    if (open) lines.back().append(text);
    else lines.push_back(std::move(text));
    open = !lineEnds;
  };
}

TextDocument DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Detect) encoding = IsUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  TextDocument document;
  const LineSink sink = CollectLines(document.lines);
  LineDecoder decoder(encoding);
  decoder.Feed(bytes, sink);
  decoder.Finish(sink);
  return document;
}

TextEncoding ResolveEncoding(const std::filesystem::path& path, TextEncoding encoding) {
  if (encoding != TextEncoding::Detect) return encoding;
  bool utf8 = true;
  LineSplitter splitter;
  // Each text is checked by itself, which works because the splitter does not cut inside a valid
  // sequence.
  const ByteLineSink check = [&](std::string_view text, bool) { utf8 = utf8 && IsUtf8(text); };
  ForEachPiece(path, [&](std::string_view piece) { splitter.Feed(piece, check); });
  splitter.Finish(check);
  return utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

void ReadTextLines(const std::filesystem::path& path, TextEncoding encoding, const LineSink& sink) {
  LineDecoder decoder(encoding);
  ForEachPiece(path, [&](std::string_view piece) { decoder.Feed(piece, sink); });
  decoder.Finish(sink);
}

}  // namespace qvx
