// What a document given to qvx print is, from its first bytes: PostScript (also after the Ctrl+D
// that many drivers write first, or inside a PJL job), PDF (also after a few bytes of something
// else, as PDF readers accept it), plain text, or nothing at all.
#pragma once

#include <cstdint>
#include <string_view>

namespace qvx {

enum class DocumentKind { Empty, PostScript, Pdf, Text, Binary };

struct Recognised {
  DocumentKind kind = DocumentKind::Empty;
  std::uint64_t bodyOffset = 0;  // where PostScript starts: after a Ctrl+D or a PJL header
};

// head is the document's first bytes (kRecognisedBytes of them, or all of a shorter document).
inline constexpr size_t kRecognisedBytes = 4096;
Recognised Recognise(std::string_view head);

}  // namespace qvx
