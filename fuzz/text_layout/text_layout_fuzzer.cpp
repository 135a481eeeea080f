// Text laid out as the platform's text calls lay it out, over arbitrary UTF-16 (lone surrogates,
// controls, marks without letters, embeddings never closed, every script mixed).
//
// Input: one byte choosing the face (its low two bits), a quarter turn (bit 2) and the caller's
// widths (bit 3), then the text's units, two bytes each.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gdi/text_layout.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::shared_ptr<const qvx::gdi::FontInstance> Font(int choice, bool turned) {
  static std::shared_ptr<const qvx::gdi::FontInstance> fonts[8];
  std::shared_ptr<const qvx::gdi::FontInstance>& font = fonts[choice * 2 + (turned ? 1 : 0)];
  if (font == nullptr) {
    static const char16_t* const kFaces[] = {u"Liberation Sans", u"Liberation Mono", u"DejaVu Sans",
                                             u"Droid Sans Fallback"};
    LOGFONTW logfont{};
    logfont.lfHeight = -40;
    logfont.lfEscapement = turned ? 900 : 0;
    std::char_traits<char16_t>::copy(logfont.lfFaceName, kFaces[choice],
                                     std::char_traits<char16_t>::length(kFaces[choice]));
    font = qvx::gdi::ResolveFont(logfont, 96);
  }
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::shared_ptr<const qvx::gdi::FontInstance> font = Font(data[0] & 3, (data[0] & 4) != 0);
  if (font == nullptr) return 0;
  std::u16string text;
  for (size_t at = 1; at + 1 < size; at += 2) text.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
  std::vector<INT> widths;
  for (size_t i = 0; i < text.size(); ++i) widths.push_back(static_cast<INT>(text[i] % 64) - 8);
  const bool withWidths = (data[0] & 8) != 0;

  const qvx::gdi::GlyphRun run = qvx::gdi::LayoutText(font, text, withWidths ? widths.data() : nullptr);
  const size_t glyphs = run.glyphs.size();
  Check(run.offsets.size() == glyphs && run.characters.size() == glyphs);
  Check(run.faceOf.empty() || run.faceOf.size() == glyphs);
  Check(run.rises.empty() || run.rises.size() == glyphs);
  Check(!run.faces.empty() && run.faces[0] == font->face.get());
  for (size_t i = 0; i < glyphs; ++i) {
    Check(run.faceOf.empty() || run.faceOf[i] < run.faces.size());
    Check(std::isfinite(run.offsets[i]));
  }
  Check(std::isfinite(run.width));
  run.Outlines();
  if (!withWidths) {
    // Measuring gives the advance that drawing lays out, but for the rounding of its sum.
    Check(std::labs(qvx::gdi::TextWidth(font, text) - std::lround(run.width)) <= 1);
  }
  return 0;
}
