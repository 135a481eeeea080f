#include "gdi/text_layout.h"

#include <cmath>
#include <numbers>

#include "base/unicode.h"

namespace qvx::gdi {

PathPoint GlyphRun::Along() const {
  const double radians = font->angle * std::numbers::pi / 180.0;
  return {std::cos(radians), -std::sin(radians)};
}

PathPoint GlyphRun::Down() const {
  const double radians = font->angle * std::numbers::pi / 180.0;
  return {std::sin(radians), std::cos(radians)};
}

Transform GlyphRun::GlyphTransform(size_t i) const {
  const PathPoint a = Along();
  const PathPoint d = Down();
  const double k = font->Scale();
  const double sx = k * font->xScale;
  const double offset = i < offsets.size() ? offsets[i] : width;
  return {a.x * sx, a.y * sx, -d.x * k, -d.y * k, origin.x + a.x * offset, origin.y + a.y * offset};
}

Path GlyphRun::Outlines() const {
  Path path;
  for (size_t i = 0; i < glyphs.size(); ++i) path.Append(font->face->Outline(glyphs[i]), GlyphTransform(i));
  path.Append(Decorations(), {});
  return path;
}

Path GlyphRun::Decorations() const {
  Path path;
  const FaceMetrics& m = font->face->Metrics();
  auto bar = [&](int top, int thickness) {
    // A bar along the whole run, in font units above the baseline (top) downwards.
    const Transform t = GlyphTransform(0);
    const double right = width / (font->Scale() * font->xScale);
    Path box;
    box.AddRectangle(0, top, right, top - std::max(thickness, 1));
    path.Append(box, t);
  };
  if (font->underline) bar(m.underlinePosition + m.underlineThickness / 2, m.underlineThickness);
  if (font->strikeout) bar(m.strikeoutPosition, m.strikeoutThickness);
  return path;
}

Path GlyphRun::Cell() const {
  const FaceMetrics& m = font->face->Metrics();
  Path box;
  box.AddRectangle(0, m.ascent, width / (font->Scale() * font->xScale), -m.descent);
  Path path;
  path.Append(box, GlyphTransform(0));
  return path;
}

GlyphRun LayoutText(std::shared_ptr<const FontInstance> font, std::u16string_view text, const INT* dx) {
  GlyphRun run;
  run.font = std::move(font);
  const FontFace& face = *run.font->face;
  const double scale = run.font->Scale() * run.font->xScale;
  double position = 0;
  size_t unit = 0;
  run.explicitOffsets = dx != nullptr;
  run.characters.reserve(text.size());
  std::vector<size_t> units;  // of each character, for explicit offsets
  while (unit < text.size()) {
    const char16_t first = text[unit];
    // Most text is outside the surrogate range: one unit, one character.
    const base::CodePointStep step =
        first < 0xD800 || first > 0xDFFF ? base::CodePointStep{first, true, 1} : base::NextUtf16(text.substr(unit));
    run.characters.push_back(step.codePoint);
    if (dx != nullptr) units.push_back(step.units);
    unit += step.units;
  }
  std::vector<int> advances;
  face.MapCharacters(run.characters, &run.glyphs, &advances);
  run.offsets.resize(run.characters.size());
  unit = 0;
  for (size_t i = 0; i < run.characters.size(); ++i) {
    run.offsets[i] = position;
    if (dx != nullptr) {
      for (size_t k = 0; k < units[i]; ++k) position += dx[unit + k];
      unit += units[i];
    } else {
      position += advances[i] * scale;
    }
  }
  run.width = position;
  return run;
}

LONG TextWidth(const FontInstance& font, std::u16string_view text) {
  const FontFace& face = *font.face;
  double width = 0;
  for (size_t unit = 0; unit < text.size();) {
    const base::CodePointStep step = base::NextUtf16(text.substr(unit));
    width += face.Advance(face.GlyphIndex(step.codePoint));
    unit += step.units;
  }
  return std::lround(width * font.Scale() * font.xScale);
}

}  // namespace qvx::gdi
