// The text reader of qvx print over arbitrary bytes: its decoders (UTF-8 with and without the
// byte order mark, Windows-1252, and the choice between them) and the pagination of the lines.
//
// Input: one byte choosing the encoding (its low two bits), the page's lines and columns (the
// high bits) and the size of the pieces the text is read in, then the document.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "text_document.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const qvx::TextEncoding encodings[] = {qvx::TextEncoding::Detect, qvx::TextEncoding::Utf8,
                                         qvx::TextEncoding::Windows1252, qvx::TextEncoding::Detect};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const qvx::TextDocument document = qvx::DecodeText(bytes, encodings[data[0] & 3]);
  for (const std::u16string& line : document.lines)
    Check(line.find_first_of(u"\r\n") == std::u16string::npos);

  // Read in pieces, the text is the same.
  const size_t piece = 1 + data[0] % 7;
  for (const qvx::TextEncoding encoding : {qvx::TextEncoding::Utf8, qvx::TextEncoding::Windows1252}) {
    std::vector<std::u16string> lines;
    const qvx::LineSink sink = qvx::CollectLines(lines);
    qvx::LineDecoder decoder(encoding);
    for (size_t at = 0; at < bytes.size(); at += piece) decoder.Feed(bytes.substr(at, piece), sink);
    decoder.Finish(sink);
    Check(lines == qvx::DecodeText(bytes, encoding).lines);
  }

  qvx::TextLayout layout{};
  layout.lines = 1 + ((data[0] >> 2) & 7);
  layout.columns = 1 + (data[0] >> 5) * 4;
  for (const auto& page : qvx::Paginate(document, layout)) {
    Check(static_cast<int>(page.size()) <= layout.lines);
    // A row fits the columns, or holds one wide character that fits no row.
    for (const std::u16string& line : page) Check(qvx::TextColumns(line) <= layout.columns || qvx::TextColumns(line) == 2);
  }
  return 0;
}
