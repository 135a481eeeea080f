/*
 * Turns a LOGFONTW into a matched face at a size in device units and reports that size as integer
 * metrics. ResolveFont settles the em, stretch and angle once; the metric methods then scale the
 * face's font units on each call, so they need an instance whose face is set.
 */
#include "gdi/font_instance.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qvx::gdi {
namespace {

std::u16string_view FaceName(const LOGFONTW& logfont) {
  // The length is found by scanning for the zero, so lfFaceName must be terminated.
  return {logfont.lfFaceName, std::char_traits<char16_t>::length(logfont.lfFaceName)};
}

}  // namespace

LONG FontInstance::Ascent() const { return std::lround(face->Metrics().ascent * Scale()); }
LONG FontInstance::Descent() const { return std::lround(face->Metrics().descent * Scale()); }

TEXTMETRICW FontInstance::TextMetrics() const {
  const FaceMetrics& m = face->Metrics();
  TEXTMETRICW tm{};
  tm.tmAscent = Ascent();
  tm.tmDescent = Descent();
  // The sum of the rounded parts, so it agrees with Height(): 10.4 and 3.4 give 10 + 3 = 13,
  // though 13.8 alone would round to 14.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - std::lround(em));
  tm.tmExternalLeading = std::lround(m.lineGap * Scale());
  tm.tmAveCharWidth = std::lround(m.averageWidth * Scale() * xScale);
  tm.tmMaxCharWidth = std::lround(m.maxWidth * Scale() * xScale);
  tm.tmWeight = logfont.lfWeight == 0 ? FW_NORMAL : logfont.lfWeight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = logfont.lfItalic ? 1 : 0;
  tm.tmUnderlined = underline ? 1 : 0;
  tm.tmStruckOut = strikeout ? 1 : 0;
  // As published, the "fixed pitch" bit is set for fonts of variable pitch.
  tm.tmPitchAndFamily = static_cast<BYTE>((logfont.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                                          (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = logfont.lfCharSet;
  return tm;
}

std::shared_ptr<const FontInstance> ResolveFont(const LOGFONTW& logfont, int logicalPixelsY) {
  std::shared_ptr<const FontFace> face =
      FontFace::Match(FaceName(logfont), logfont.lfWeight, logfont.lfItalic != 0);
  if (face == nullptr) return nullptr;
  auto font = std::make_shared<FontInstance>();
  font->face = face;
  font->logfont = logfont;
  const FaceMetrics& m = face->Metrics();
  // Negative heights give the character height (the em), positive ones the cell height.
  if (logfont.lfHeight < 0) {
    font->em = -static_cast<double>(logfont.lfHeight);
  } else {
    // Height 0 at 96 pixels per inch gives a cell of 16; with 1000 units per em and ascent +
    // descent of 1250, the em becomes 12.8.
    const double cell = logfont.lfHeight > 0 ? logfont.lfHeight : std::lround(logicalPixelsY * 12.0 / 72.0);
    font->em = cell * m.unitsPerEm / std::max(1, m.ascent + m.descent);
  }
  // Needs the em set above: an average width of 500/1000 at em 20 is 10 units, so lfWidth 15
  // stretches by 1.5.
  if (logfont.lfWidth > 0 && m.averageWidth > 0)
    font->xScale = logfont.lfWidth / (m.averageWidth * font->em / m.unitsPerEm);
  font->angle = logfont.lfEscapement / 10.0;
  font->underline = logfont.lfUnderline != 0;
  font->strikeout = logfont.lfStrikeOut != 0;
  return font;
}

}  // namespace qvx::gdi
