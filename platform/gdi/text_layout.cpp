/*
 * Turns UTF-16 text into a GlyphRun and the run into device-space paths, or just measures it.
 * Decode splits the text into characters and picks the route: text that needs shaping goes to
 * ShapeText, the rest gets one glyph per character from MapGlyphs and is placed by adding
 * advances. Offsets are device units along the baseline, while outlines, bars and cell start in
 * font units and pass through a transform. The origin must be set before the paths are asked for,
 * as the transforms read it.
 */
#include "gdi/text_layout.h"

#include <cmath>
#include <numbers>

#include "base/unicode.h"
#include "gdi/text_shaping.h"

namespace qvx::gdi {
namespace {

// The characters of text and, when units is given, how many UTF-16 units each takes; true when
// some character needs shaping.
bool Decode(std::u16string_view text, std::vector<char32_t>& characters, std::vector<unsigned char>* units) {
  characters.reserve(text.size());
  if (units != nullptr) units->reserve(text.size());
  bool shaped = false;
  for (size_t unit = 0; unit < text.size();) {
    const char16_t first = text[unit];
    // Most text is outside the surrogate range: one unit, one character.
    const base::CodePointStep step =
        first < 0xD800 || first > 0xDFFF ? base::CodePointStep{first, true, 1} : base::NextUtf16(text.substr(unit));
    characters.push_back(step.codePoint);
    // The cheap comparison spares most Latin text the lookup. Decoding goes on after a hit,
    // because ShapeText needs the complete text.
    shaped = shaped || (step.codePoint >= 0x300 && NeedsShaping(step.codePoint));
    if (units != nullptr) units->push_back(static_cast<unsigned char>(step.units));
    unit += step.units;
  }
  return shaped;
}

// A glyph for each character by the character maps: the selected face's, or for a character it
// lacks, the face that stands in for it.
void MapGlyphs(GlyphRun& run, std::vector<int>& advances) {
  const FontFace& face = *run.font->face;
  face.MapCharacters(run.characters, &run.glyphs, &advances);
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    // Glyph 0 means the face lacks the character. Control characters keep it, as HasFallback
    // refuses them.
    if (run.glyphs[i] != 0 || !HasFallback(run.characters[i])) continue;
    const FontFace* fallback = face.Fallback(run.characters[i]);
    if (fallback == nullptr) continue;
    const unsigned char index = run.FaceIndex(fallback);
    // Index 0 stands for the selected face, so a run with no room for another face keeps the
    // missing glyph.
    if (index == 0) continue;
    if (run.faceOf.empty()) run.faceOf.assign(run.glyphs.size(), 0);
    run.faceOf[i] = index;
    run.glyphs[i] = fallback->GlyphIndex(run.characters[i]);
    advances[i] = fallback->Advance(run.glyphs[i]);
  }
}

GlyphRun StartRun(std::shared_ptr<const FontInstance> font) {
  GlyphRun run;
  // The selected face must be entry 0, and its pointer is read before font is moved away.
  run.faces.push_back(font->face.get());
  run.font = std::move(font);
  return run;
}

}  // namespace

unsigned char GlyphRun::FaceIndex(const FontFace* face) {
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i] == face) return static_cast<unsigned char>(i);
  // Indexes are stored in one byte, so a run holds at most 256 faces, 0 to 255.
  if (faces.size() > 255) return 0;
  faces.push_back(face);
  return static_cast<unsigned char>(faces.size() - 1);
}

// The angle is in degrees, counter-clockwise; the sine is negated because y grows downwards. At 90
// degrees this is (0, -1), text running up the page, and Down is (1, 0).
PathPoint GlyphRun::Along() const {
  const double radians = font->angle * std::numbers::pi / 180.0;
  return {std::cos(radians), -std::sin(radians)};
}

PathPoint GlyphRun::Down() const {
  const double radians = font->angle * std::numbers::pi / 180.0;
  return {std::sin(radians), std::cos(radians)};
}

// xScale stretches the glyph along the baseline only, and font y, which grows upwards, runs
// against Down. Unrotated with em 10, 1000 units per em and xScale 1, font point (500, 700) lands
// 5 right of and 7 above the glyph's place.
Transform GlyphRun::GlyphTransform(size_t i) const {
  const PathPoint a = Along();
  const PathPoint d = Down();
  const double k = ScaleOf(i);
  const double sx = k * font->xScale;
  const double offset = offsets[i];
  PathPoint at{origin.x + a.x * offset, origin.y + a.y * offset};
  if (!rises.empty()) at = {at.x - d.x * rises[i], at.y - d.y * rises[i]};
  return {a.x * sx, a.y * sx, -d.x * k, -d.y * k, at.x, at.y};
}

Transform GlyphRun::BaselineTransform() const {
  const PathPoint a = Along();
  const PathPoint d = Down();
  const double k = font->Scale();
  const double sx = k * font->xScale;
  return {a.x * sx, a.y * sx, -d.x * k, -d.y * k, origin.x, origin.y};
}

Path GlyphRun::Outlines() const {
  Path path;
  for (size_t i = 0; i < glyphs.size(); ++i) path.Append(FaceOf(i).Outline(glyphs[i]), GlyphTransform(i));
  // The bars are already in device units, so they need no further mapping.
  path.Append(Decorations(), {});
  return path;
}

Path GlyphRun::Decorations() const {
  Path path;
  const FaceMetrics& m = font->face->Metrics();
  auto bar = [&](int top, int thickness) {
    // A bar along the whole run, in font units above the baseline (top) downwards.
    const double right = width / (font->Scale() * font->xScale);
    Path box;
    // Dividing the width by the scale undoes what BaselineTransform applies, so the bar ends where
    // the run does. At least one unit of thickness keeps it from vanishing.
    box.AddRectangle(0, top, right, top - std::max(thickness, 1));
    path.Append(box, BaselineTransform());
  };
  // The underline position is taken as the bar's middle: position -100 and thickness 50 give a bar
  // from -75 down to -125.
  if (font->underline) bar(m.underlinePosition + m.underlineThickness / 2, m.underlineThickness);
  if (font->strikeout) bar(m.strikeoutPosition, m.strikeoutThickness);
  return path;
}

Path GlyphRun::Cell() const {
  const FaceMetrics& m = font->face->Metrics();
  Path box;
  box.AddRectangle(0, m.ascent, width / (font->Scale() * font->xScale), -m.descent);
  Path path;
  path.Append(box, BaselineTransform());
  return path;
}

GlyphRun LayoutText(std::shared_ptr<const FontInstance> font, std::u16string_view text, const INT* dx) {
  GlyphRun run = StartRun(std::move(font));
  std::vector<unsigned char> units;  // of each character, for explicit offsets
  if (Decode(text, run.characters, dx != nullptr ? &units : nullptr)) {
    ShapeText(run, units, dx);
    return run;
  }
  std::vector<int> advances;
  MapGlyphs(run, advances);
  const double scale = run.font->Scale() * run.font->xScale;
  double position = 0;
  size_t unit = 0;
  run.explicitOffsets = dx != nullptr;
  run.offsets.resize(run.characters.size());
  for (size_t i = 0; i < run.characters.size(); ++i) {
    run.offsets[i] = position;
    if (dx != nullptr) {
      // dx has an entry per UTF-16 unit, so a surrogate pair adds two. A plain character and a
      // pair with dx {10, 6, 4} start at 0 and 10, and the run is 20 wide.
      for (size_t k = 0; k < units[i]; ++k) position += dx[unit + k];
      unit += units[i];
    } else if (run.faceOf.empty() || run.faceOf[i] == 0) {
      position += advances[i] * scale;
    } else {
      position += advances[i] * run.ScaleOf(i) * run.font->xScale;
    }
  }
  run.width = position;
  return run;
}

// Follows the same two routes as LayoutText but keeps no offsets.
LONG TextWidth(const std::shared_ptr<const FontInstance>& font, std::u16string_view text) {
  GlyphRun run = StartRun(font);
  if (Decode(text, run.characters, nullptr)) {
    ShapeText(run, {}, nullptr);
    return std::lround(run.width);
  }
  std::vector<int> advances;
  MapGlyphs(run, advances);
  // The selected face's advances are added in font units, then scaled once.
  double width = 0;
  double fallbackWidth = 0;
  for (size_t i = 0; i < advances.size(); ++i) {
    if (run.faceOf.empty() || run.faceOf[i] == 0) width += advances[i];
    else fallbackWidth += advances[i] * run.ScaleOf(i);
  }
  // Rounding once at the end keeps per-glyph errors from adding up: advances of 1000 and 500 at
  // scale 0.012 and xScale 1 give 18.
  return std::lround(width * font->Scale() * font->xScale + fallbackWidth * font->xScale);
}

}  // namespace qvx::gdi
