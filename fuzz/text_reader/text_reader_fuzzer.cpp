// The text reader of qvx print over arbitrary bytes: its decoders (UTF-8 with and without the
// byte order mark, Windows-1252, and the choice between them) and the pagination of the lines.
//
// Input: one byte choosing the encoding (its low two bits) and the page's lines and columns (the
// high bits), then the document.
#include <cstdint>
#include <cstdlib>
#include <string_view>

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

  qvx::TextLayout layout{};
  layout.lines = 1 + ((data[0] >> 2) & 7);
  layout.columns = 1 + (data[0] >> 5) * 4;
  for (const auto& page : qvx::Paginate(document, layout)) {
    Check(static_cast<int>(page.size()) <= layout.lines);
    for (const std::u16string& line : page) Check(static_cast<int>(line.size()) <= layout.columns);
  }
  return 0;
}
