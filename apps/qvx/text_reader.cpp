#include "text_reader.h"

#include <fstream>

#include "base/unicode.h"
#include "base/windows_1252.h"
#include "command.h"

namespace qvx {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr size_t kPiece = 64 * 1024;

// How many of the last bytes start a UTF-8 sequence that the next piece may complete.
size_t CutSequence(std::string_view bytes) {
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

bool StepsAreUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const base::CodePointStep step = base::NextUtf8(bytes.substr(at));
    if (!step.valid) return false;
    at += step.units;
  }
  return true;
}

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

LineDecoder::LineDecoder(TextEncoding encoding) : encoding_(encoding) {}

void LineDecoder::Feed(std::string_view piece, const LineSink& sink) {
  std::string joined;
  if (!held_.empty()) {
    joined = std::move(held_);
    joined.append(piece);
    held_.clear();
    piece = joined;
  }
  if (start_ && encoding_ == TextEncoding::Utf8) {
    if (piece.size() < kUtf8Mark.size() && kUtf8Mark.starts_with(piece)) {
      held_.assign(piece);
      return;
    }
    if (piece.starts_with(kUtf8Mark)) piece.remove_prefix(kUtf8Mark.size());
  }
  start_ = false;
  const size_t cut = encoding_ == TextEncoding::Utf8 ? CutSequence(piece) : 0;
  held_.assign(piece.substr(piece.size() - cut));
  piece.remove_suffix(cut);
  for (size_t at = 0; at < piece.size();) {
    const char c = piece[at];
    if (c == '\n' && afterCr_) {
      afterCr_ = false;
      ++at;
      continue;
    }
    afterCr_ = c == '\r';
    if (c == '\n' || c == '\r') {
      sink(std::move(line_));
      line_.clear();
      ++at;
      continue;
    }
    if (encoding_ == TextEncoding::Windows1252) {
      line_.push_back(base::DecodeWindows1252(static_cast<unsigned char>(c)));
      ++at;
      continue;
    }
    const base::CodePointStep step = base::NextUtf8(piece.substr(at));
    char16_t units[2];
    line_.append(units, base::EncodeUtf16(step.codePoint, units));
    at += step.units;
  }
}

void LineDecoder::Finish(const LineSink& sink) {
  // What is still held is a sequence the text never completed.
  for (std::string_view tail = held_; !tail.empty();) {
    const base::CodePointStep step = base::NextUtf8(tail);
    char16_t units[2];
    line_.append(units, base::EncodeUtf16(step.codePoint, units));
    tail.remove_prefix(step.units);
  }
  held_.clear();
  if (!line_.empty()) sink(std::move(line_));
  line_.clear();
}

TextDocument DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Detect) encoding = StepsAreUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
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
  std::string held;
  ForEachPiece(path, [&](std::string_view piece) {
    if (!utf8) return;
    std::string joined = std::move(held);
    joined.append(piece);
    const size_t cut = CutSequence(joined);
    held = joined.substr(joined.size() - cut);
    joined.resize(joined.size() - cut);
    utf8 = StepsAreUtf8(joined);
  });
  return utf8 && held.empty() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

void ReadTextLines(const std::filesystem::path& path, TextEncoding encoding, const LineSink& sink) {
  LineDecoder decoder(encoding);
  ForEachPiece(path, [&](std::string_view piece) { decoder.Feed(piece, sink); });
  decoder.Finish(sink);
}

}  // namespace qvx
