#include "dsc_scanner.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>

namespace qvx {
namespace {

// Only a line's start can be a comment that matters; the rest of a long line (binary data, a
// hex image) is stepped over without being kept.
constexpr size_t kKeptLine = 255;
constexpr size_t kChunk = 64 * 1024;
// Sizes beyond this many points (some 35 metres) are not a medium's.
constexpr double kLargestMedium = 100000;

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// Reads lines from a byte range in chunks: each line's start offset, the offset after its end,
// and its first kKeptLine bytes. Line ends are found by memchr over the chunk, each kind's next
// place kept until the reader passes it, so that a document of one kind of line end is not
// searched again for the other at every line.
class LineReader {
 public:
  LineReader(std::istream& in, std::uint64_t begin, std::uint64_t end) : in_(in), at_(begin), end_(end) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(begin));
  }

  bool Next() {
    if (at_ >= end_ && used_ == buffer_.size()) return false;
    start_ = at_;
    line_.clear();
    for (;;) {
      if (used_ == buffer_.size() && !Fill()) return !line_.empty() || start_ != at_;
      const size_t stop = std::min(NextOf('\n', nextLf_), NextOf('\r', nextCr_));
      Keep(stop);
      at_ += stop - used_;
      used_ = stop;
      if (stop == buffer_.size()) continue;
      const char c = buffer_[used_++];
      ++at_;
      if (c == '\r') {
        if (used_ == buffer_.size()) Fill();
        if (used_ < buffer_.size() && buffer_[used_] == '\n') {
          ++used_;
          ++at_;
        }
      }
      return true;
    }
  }

  std::string_view line() const { return line_; }
  std::uint64_t start() const { return start_; }
  std::uint64_t after() const { return at_; }

 private:
  bool Fill() {
    buffer_.clear();
    used_ = 0;
    nextLf_ = nextCr_ = kUnknown;
    if (at_ >= end_ || !in_) return false;
    buffer_.resize(static_cast<size_t>(std::min<std::uint64_t>(kChunk, end_ - at_)));
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.resize(static_cast<size_t>(in_.gcount()));
    return !buffer_.empty();
  }

  // Where the next byte c at or after used_ is in the chunk (its size when there is none).
  size_t NextOf(char c, size_t& next) {
    if (next == kUnknown || next < used_) {
      const void* found = std::memchr(buffer_.data() + used_, c, buffer_.size() - used_);
      next = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - buffer_.data()) : buffer_.size();
    }
    return next;
  }

  // The line's bytes up to stop, as far as the kept start of a line goes.
  void Keep(size_t stop) {
    if (line_.size() < kKeptLine)
      line_.append(buffer_.data() + used_, std::min(stop - used_, kKeptLine - line_.size()));
  }

  static constexpr size_t kUnknown = SIZE_MAX;

  std::istream& in_;
  std::uint64_t at_;
  std::uint64_t end_;
  std::uint64_t start_ = 0;
  std::string buffer_;
  size_t used_ = 0;
  size_t nextLf_ = kUnknown, nextCr_ = kUnknown;
  std::string line_;
};

std::string_view Word(std::string_view& text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(from);
  const size_t to = std::min(text.find_first_of(" \t"), text.size());
  const std::string_view word = text.substr(0, to);
  text.remove_prefix(to);
  return word;
}

std::optional<double> Number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A page count; one too large to hold counts no page a document can have.
std::optional<long> Count(std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return std::numeric_limits<long>::max();
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "name width height ..." of %%DocumentMedia and its %%+ lines.
void AddMedium(std::string_view text, std::map<std::string, PaperSize, std::less<>>& media,
               std::optional<PaperSize>& first) {
  const std::string_view name = Word(text);
  const std::optional<double> width = Number(Word(text)), height = Number(Word(text));
  if (name.empty() || !width || !height || !(*width > 0 && *width <= kLargestMedium) ||
      !(*height > 0 && *height <= kLargestMedium))
    return;
  media.emplace(std::string(name), PaperSize{*width, *height});
  if (!first) first = PaperSize{*width, *height};
}

}  // namespace

DscStructure ScanDsc(std::istream& in, std::uint64_t begin, std::uint64_t end) {
  DscStructure structure;
  LineReader reader(in, begin, end);
  enum class Part { Header, Prolog, Setup, Pages, Trailer } part = Part::Header;
  bool conforming = false, untrusted = false, first = true, inMediaList = false;
  int embedded = 0;
  std::optional<long> declaredPages;
  std::map<std::string, PaperSize, std::less<>> media;
  ByteRange* open = nullptr;  // the range the current line belongs to
  const auto close = [&](std::uint64_t at) {
    if (open != nullptr) open->size = at - open->offset;
    open = nullptr;
  };
  while (reader.Next()) {
    const std::string_view line = reader.line();
    if (first) {
      first = false;
      conforming = StartsWith(line, "%!PS-Adobe-");
      continue;
    }
    // Most lines are the document's own PostScript, not comments: such a line only ends the header.
    if (line.empty() || line[0] != '%') {
      if (embedded > 0) continue;
      inMediaList = false;
      if (part == Part::Header) {
        part = Part::Prolog;
        structure.prolog.offset = reader.start();
        open = &structure.prolog;
      }
      continue;
    }
    if (StartsWith(line, "%%BeginDocument")) ++embedded;
    if (StartsWith(line, "%%EndDocument") && embedded > 0) --embedded;
    if (embedded > 0) continue;
    // Binary sections may hold bytes that read like comments, and a second header starts
    // another document: page comments no longer tell where pages are.
    if (StartsWith(line, "%%BeginData") || StartsWith(line, "%%BeginBinary") || StartsWith(line, "%!PS-Adobe-"))
      untrusted = true;
    const bool continued = StartsWith(line, "%%+");
    if (!continued) inMediaList = false;
    if (part == Part::Header) {
      if (StartsWith(line, "%%DocumentMedia:")) {
        AddMedium(line.substr(16), media, structure.media);
        inMediaList = true;
        continue;
      }
      if (continued && inMediaList) {
        AddMedium(line.substr(3), media, structure.media);
        continue;
      }
      if (StartsWith(line, "%%EndComments") || !StartsWith(line, "%")) {
        part = Part::Prolog;
        structure.prolog.offset = StartsWith(line, "%%EndComments") ? reader.after() : reader.start();
        open = &structure.prolog;
      }
    }
    if (StartsWith(line, "%%Pages:") && part != Part::Pages) {
      std::string_view value = line.substr(8);
      if (const std::optional<long> count = Count(Word(value))) declaredPages = *count;
      continue;
    }
    if (!StartsWith(line, "%%")) continue;
    if (StartsWith(line, "%%BeginProlog") && part == Part::Header) {
      part = Part::Prolog;
      structure.prolog.offset = reader.start();
      open = &structure.prolog;
    } else if (StartsWith(line, "%%BeginSetup") && part <= Part::Prolog) {
      if (part == Part::Header) structure.prolog.offset = reader.start();
      close(reader.start());
      part = Part::Setup;
      structure.setup.offset = reader.after();
      open = &structure.setup;
    } else if (StartsWith(line, "%%Page:")) {
      if (part == Part::Trailer) untrusted = true;
      if (part == Part::Header) structure.prolog = {reader.start(), 0};
      close(reader.start());
      part = Part::Pages;
      structure.pages.push_back({{reader.after(), 0}, std::nullopt});
      open = &structure.pages.back().range;
    } else if (StartsWith(line, "%%PageMedia:") && part == Part::Pages) {
      std::string_view value = line.substr(12);
      const auto found = media.find(Word(value));
      if (found != media.end()) structure.pages.back().media = found->second;
    } else if ((StartsWith(line, "%%Trailer") || StartsWith(line, "%%EOF")) && part != Part::Header) {
      close(reader.start());
      part = Part::Trailer;
    }
  }
  close(reader.after());
  const bool pagesAddUp = !declaredPages || *declaredPages == static_cast<long>(structure.pages.size());
  structure.trusted = conforming && !untrusted && embedded == 0 && !structure.pages.empty() && pagesAddUp;
  return structure;
}

}  // namespace qvx
