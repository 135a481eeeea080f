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
      return;
    }
    line_.append(piece.substr(at, end - at));
    sink(line_);
    line_.clear();
    afterCr_ = piece[end] == '\r';
    at = end + 1;
  }
}

void LineSplitter::Finish(const ByteLineSink& sink) {
  if (!line_.empty()) sink(line_);
  line_.clear();
  afterCr_ = false;
}

LineDecoder::LineDecoder(TextEncoding encoding)
    : decode_([this, encoding](std::string_view bytes) {
        const bool first = first_;
        first_ = false;
        if (encoding == TextEncoding::Windows1252) return FromAnsi(bytes);
        if (first && bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
        return FromUtf8(bytes);
      }) {}

void LineDecoder::Feed(std::string_view piece, const LineSink& sink) {
  splitter_.Feed(piece, [&](std::string_view line) { sink(decode_(line)); });
}

void LineDecoder::Finish(const LineSink& sink) {
  splitter_.Finish([&](std::string_view line) {
    std::u16string text = decode_(line);
    if (!text.empty()) sink(std::move(text));  // a byte order mark alone is no line
  });
}

TextDocument DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Detect) encoding = IsUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  TextDocument document;
  const LineSink sink = [&](std::u16string&& line) { document.lines.push_back(std::move(line)); };
  LineDecoder decoder(encoding);
  decoder.Feed(bytes, sink);
  decoder.Finish(sink);
  return document;
}

TextEncoding ResolveEncoding(const std::filesystem::path& path, TextEncoding encoding) {
  if (encoding != TextEncoding::Detect) return encoding;
  bool utf8 = true;
  LineSplitter splitter;
  const ByteLineSink check = [&](std::string_view line) { utf8 = utf8 && IsUtf8(line); };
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
