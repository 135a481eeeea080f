/*
 * Turns filled paths, stroked paths and glyph runs into calls on the short Q procedures and hands
 * each operation to the page sink as one piece of text. BeginPage comes first on a page: it writes
 * the procedures when they are needed, then the page matrix, and resets the record of the graphics
 * state. The drawing methods then share one pattern: open the clip, set the colour if it differs,
 * write the shapes, close the clip, send. state_ and fonts_ mirror what the page and the job
 * already hold, which is what lets colours, fonts and glyph definitions be left out.
 */
#include "gdi/ps_draw.h"

#include <wingdi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/windows_1252.h"

namespace qvx::gdi {
namespace {

// Two decimals at most, no trailing zeros: device units are fine enough for anything finer. Written
// from the number of hundredths, without a locale: numbers are drawn with every glyph run.
std::string Num(double value) {
  const double hundredths = std::round(value * 100);
  // Negated so that a NaN, which fails the comparison, also stays clear of the integer conversion
  // below, which is undefined for it and for values beyond long long.
  if (!(std::fabs(hundredths) < 1e15)) {
    // Room for the longest double in fixed notation: a sign, 309 digits, the point and two
    // decimals.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, hundredths / 100, std::chars_format::fixed, 2);
    std::string result(text, written.ptr);
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
  }
  auto count = static_cast<long long>(hundredths);
  // A tiny negative such as -0.004 rounds to a count of 0 and ends here, so no minus sign is
  // written for it.
  if (count == 0) return "0";
  // The sign is written apart: -0.5 has the count -50, and -50 / 100 is 0, which would lose it.
  std::string result = count < 0 ? "-" : "";
  if (count < 0) count = -count;
  result += std::to_string(count / 100);
  const int fraction = static_cast<int>(count % 100);
  if (fraction != 0) {
    result += '.';
    // The tenths are written even when 0: 3.05 has the fraction 5 and needs "05", while 3.5 has 50
    // and drops its last zero.
    result += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) result += static_cast<char>('0' + fraction % 10);
  }
  return result;
}

std::string Int(double value) { return std::to_string(std::lround(value)); }

// Writes operands before their operator, as PostScript reads them. For a page path the caller
// writes Qn first, or the elements would join whatever path is current.
void AppendPath(std::string& out, const Path& path, bool fontUnits) {
  // Glyph procedures use the short operator names that Qg binds; page paths use the procedures.
  const char* move = fontUnits ? " m" : " Qm";
  const char* line = fontUnits ? " l" : " Ql";
  const char* curve = fontUnits ? " c" : " Qv";
  const char* close = fontUnits ? " h" : " Qh";
  auto number = [&](double v) { return fontUnits ? Int(v) : Num(v); };
  for (const PathElement& e : path.Elements()) {
    const PathPoint* p = e.points;
    switch (e.kind) {
      case PathElement::Kind::kMove: out += number(p[0].x) + ' ' + number(p[0].y) + move; break;
      case PathElement::Kind::kLine: out += number(p[0].x) + ' ' + number(p[0].y) + line; break;
      case PathElement::Kind::kCurve:
        out += number(p[0].x) + ' ' + number(p[0].y) + ' ' + number(p[1].x) + ' ' + number(p[1].y) + ' ' +
               number(p[2].x) + ' ' + number(p[2].y) + curve;
        break;
      case PathElement::Kind::kClose: out += close; break;
    }
    out += fontUnits ? ' ' : '\n';
  }
}

// Parentheses and the backslash have a meaning inside a PostScript string, so they are escaped;
// other printable codes stand for themselves.
std::string StringLiteral(const std::vector<int>& codes) {
  std::string out = "(";
  out.reserve(codes.size() + 2);
  for (int code : codes) {
    if (code == '(' || code == ')' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code < 32 || code > 126) {
      char escaped[8];
      // Always three octal digits, so that a digit that follows is not read as part of the code:
      // code 1 and then the character 2 give \0012, and code 233 gives \351.
      std::snprintf(escaped, sizeof escaped, "\\%03o", code);
      out += escaped;
    } else {
      out += static_cast<char>(code);
    }
  }
  return out + ")";
}

// The corners of a path that is one closed rectangle with sides along the axes.
bool AxisRectangle(const Path& path, PathPoint& a, PathPoint& b) {
  using Kind = PathElement::Kind;
  const std::vector<PathElement>& e = path.Elements();
  // A move, three lines and a close. A path that also draws its fourth side has six elements and
  // is written as an ordinary path.
  if (e.size() != 5 || e[0].kind != Kind::kMove || e[4].kind != Kind::kClose) return false;
  for (int i = 1; i < 4; ++i)
    if (e[i].kind != Kind::kLine) return false;
  const PathPoint p0 = e[0].points[0], p1 = e[1].points[0], p2 = e[2].points[0], p3 = e[3].points[0];
  // The first side may run along x or along y. The comparisons are exact, so a slightly tilted
  // rectangle does not count.
  const bool across = p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x;
  const bool down = p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y;
  // Points 0 and 2 are opposite corners wherever the path starts and whichever way it turns. The
  // corners are set even when the answer is false, so they mean something only after true.
  a = {std::min(p0.x, p2.x), std::min(p0.y, p2.y)};
  b = {std::max(p0.x, p2.x), std::max(p0.y, p2.y)};
  return across || down;
}

std::string FontName(int face, int font) { return "/Qf" + std::to_string(face) + "_" + std::to_string(font); }

}  // namespace

PsDrawingSurface::PsDrawingSurface(PageSink sink, PageGeometry geometry) : sink_(std::move(sink)) {
  // Points per device unit: 72 / 600 = 0.12 at 600 dpi.
  const double sx = 72.0 / geometry.dpiX;
  const double sy = 72.0 / geometry.dpiY;
  char matrix[160];
  // PostScript measures y up from the bottom of the paper, hence the negative y scale and an
  // origin counted from the top: a height of 7016 and an offset of 100 at 600 dpi put it at 6916 *
  // 0.12 = 829.92 points.
  std::snprintf(matrix, sizeof matrix, "%.6g %.6g translate %.9g %.9g scale\n", geometry.offsetX * sx,
                (geometry.physicalHeight - geometry.offsetY) * sy, sx, -sy);
  pageMatrix_ = matrix;
}

void PsDrawingSurface::BeginPage(bool firstPageOfJob) {
  std::string out;
  if (firstPageOfJob) {
    // Must go together with the procedures: a slot kept from an earlier job would name a font that
    // this one never defines.
    fonts_.clear();
    out += PsDrawingProcedures();
  }
  out += pageMatrix_;
  ForgetState();
  sink_(out);
}

// The default state has no valid colour and no font name, so the next operation writes both again.
void PsDrawingSurface::ForgetState() { state_ = {}; }

void PsDrawingSurface::Emit(std::string& out) {
  if (!out.empty()) sink_(out);
}

void PsDrawingSurface::SetColor(std::string& out, COLORREF color) {
  if (state_.color == color) return;
  state_.color = color;
  // The channels as bytes (Qc and Qw divide by 255), so the printed colour is exactly the one
  // asked for; greys, the common case, take one number.
  const BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  if (r == g && g == b)
    out += std::to_string(r) + " Qw\n";
  else
    out += std::to_string(r) + ' ' + std::to_string(g) + ' ' + std::to_string(b) + " Qc\n";
}

// A clipped operation runs inside gsave ... grestore, which takes back whatever it set.
void PsDrawingSurface::BeginClip(std::string& out, const Region* clip) {
  if (clip == nullptr) return;
  // There is one saved state, so clips cannot be nested: each BeginClip needs its EndClip, with
  // the same region, before the next.
  saved_ = state_;
  out += '[';
  for (const RECT& r : clip->Rects())
    out += std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right - r.left) + ' ' +
           std::to_string(r.bottom - r.top) + ' ';
  // A region without rectangles must hide everything, unlike a null one; a single rectangle of no
  // size does that.
  if (clip->Empty()) out += "0 0 0 0";
  out += "] Qk\n";
}

void PsDrawingSurface::EndClip(std::string& out, const Region* clip) {
  if (clip == nullptr) return;
  out += "Qo\n";
  // Qo is grestore, so the colour and font set inside the clip are gone from the page and must be
  // gone from the record too.
  state_ = saved_;
}

void PsDrawingSurface::Fill(const Path& path, COLORREF color, FillRule rule, const Region* clip) {
  if (path.Empty()) return;
  std::string out;
  BeginClip(out, clip);
  SetColor(out, color);
  PathPoint a, b;
  // One plain rectangle covers the same area under both fill rules, so the rule is not needed
  // here. Corners (10, 20) and (110, 70) become "10 20 100 50 Qr".
  if (AxisRectangle(path, a, b)) {
    out += Num(a.x) + ' ' + Num(a.y) + ' ' + Num(b.x - a.x) + ' ' + Num(b.y - a.y) + " Qr\n";
  } else {
    out += "Qn\n";
    AppendPath(out, path, false);
    out += rule == FillRule::kNonZero ? "Qf\n" : "Qe\n";
  }
  EndClip(out, clip);
  Emit(out);
}

void PsDrawingSurface::Stroke(const Path& path, const StrokeStyle& style, const Region* clip) {
  if (path.Empty()) return;
  std::string out;
  BeginClip(out, clip);
  SetColor(out, style.color);
  out += "Qn\n";
  AppendPath(out, path, false);
  // Qs sets width, caps and joins inside its own gsave, so state_ has no line settings to track.
  out += Num(style.width) + " Qs\n";
  EndClip(out, clip);
  Emit(out);
}

// The code of a glyph in the face's fonts, defining the glyph (and its font) into definitions
// when this job has not had it. A character of the ANSI code page keeps its own code where it can,
// which keeps ordinary text readable in the job.
PsDrawingSurface::GlyphSlot PsDrawingSurface::Slot(const FontFace& face, unsigned glyph, char32_t character,
                                                   std::string& definitions, FaceFonts& faceFonts) const {
  if (const GlyphSlot* found = faceFonts.Find(glyph)) return *found;
  GlyphSlot slot{-1, -1};
  const std::optional<unsigned char> ansi = base::EncodeWindows1252(character);
  // The character's own code is taken only in the face's first font and only while it is free.
  // Codes below 32 are left out.
  if (ansi && *ansi >= 32 && !faceFonts.used.empty() && !faceFonts.used[0][*ansi]) slot = {0, *ansi};
  if (ansi && *ansi >= 32 && faceFonts.used.empty()) slot = {0, *ansi};
  // Otherwise the first free code of the earliest font with room: a second glyph for the letter A,
  // whose code 65 is taken, gets code 0 if that is free. The break leaves the inner loop, and the
  // set font index ends the outer one.
  for (size_t f = 0; slot.font < 0 && f < faceFonts.used.size(); ++f)
    for (int code = 0; code < 256; ++code)
      if (!faceFonts.used[f][code]) {
        slot = {static_cast<int>(f), code};
        break;
      }
  if (slot.font < 0) slot = {static_cast<int>(faceFonts.used.size()), 0};
  // Adds the font when the slot lies just past the last one. Its Qnf has to precede the Qg below,
  // which looks the font up by name.
  while (faceFonts.used.size() <= static_cast<size_t>(slot.font)) {
    faceFonts.used.push_back({});
    char matrix[96];
    const double unit = 1.0 / face.Metrics().unitsPerEm;
    std::snprintf(matrix, sizeof matrix, "[%.9g 0 0 %.9g 0 0] ", unit, unit);
    definitions += matrix + FontName(face.Id(), static_cast<int>(faceFonts.used.size()) - 1) + " Qnf\n";
  }
  faceFonts.used[slot.font][slot.code] = true;
  // The entries added in between keep font -1, so Find still reports those glyphs as undefined.
  if (glyph >= faceFonts.glyphs.size()) faceFonts.glyphs.resize(glyph + 1);
  faceFonts.glyphs[glyph] = slot;

  const GlyphBox box = face.Box(glyph);
  definitions += FontName(face.Id(), slot.font) + ' ' + std::to_string(slot.code) + " [" +
                 std::to_string(face.Advance(glyph)) + " 0 " + std::to_string(box.xMin) + ' ' +
                 std::to_string(box.yMin) + ' ' + std::to_string(box.xMax) + ' ' + std::to_string(box.yMax) + " {";
  AppendPath(definitions, face.Outline(glyph), true);
  definitions += "}] Qg\n";
  return slot;
}

void PsDrawingSurface::ShowText(const GlyphRun& run, COLORREF color, const Region* clip) {
  // New glyphs are taken into the job's fonts only once the page has taken their definitions; a
  // face's fonts are copied for that only when the run has a glyph they do not hold yet.
  std::map<size_t, FaceFonts> grown;  // by the face's index in the run
  std::string definitions;
  std::vector<GlyphSlot> slots;
  slots.reserve(run.glyphs.size());
  // An index no face has, so that the first glyph looks its face up.
  size_t face = run.faces.size();
  const FaceFonts* current = nullptr;
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    const size_t f = run.faceOf.empty() ? 0 : run.faceOf[i];
    if (f != face) {
      face = f;
      const auto found = grown.find(f);
      // A face the run comes back to must go on with its grown copy, or glyphs defined earlier in
      // this run would be defined again under other codes.
      current = found != grown.end() ? &found->second : &fonts_[run.faces[f]->Id()];
    }
    if (const GlyphSlot* slot = current->Find(run.glyphs[i])) {
      slots.push_back(*slot);
      continue;
    }
    // Copies only the first time the face grows; map entries do not move, so the pointer stays
    // good while other faces are added.
    FaceFonts& growing = grown.try_emplace(f, *current).first->second;
    current = &growing;
    slots.push_back(Slot(*run.faces[f], run.glyphs[i], run.characters[i], definitions, growing));
  }

  std::string out;
  // Definitions stand ahead of the first show that uses them. Qgb switches to global memory and
  // leaves the old mode on the stack for Qge.
  if (!definitions.empty()) out += "Qgb\n" + definitions + "Qge\n";
  BeginClip(out, clip);
  SetColor(out, color);
  const PathPoint along = run.Along();
  const PathPoint down = run.Down();
  const double em = run.font->em;
  // The negative height undoes the page's y flip, which would otherwise show the glyphs upside
  // down.
  const std::string matrix =
      " [" + Num(em * run.font->xScale) + " 0 0 " + Num(-em) + " 0 0] Qsf\n";
  auto faceOf = [&](size_t i) { return run.faceOf.empty() ? 0 : run.faceOf[i]; };
  auto riseOf = [&](size_t i) { return run.rises.empty() ? 0.0 : run.rises[i]; };
  // Each show takes the glyphs of one font that sit at one height.
  for (size_t start = 0; start < slots.size();) {
    size_t end = start;
    std::vector<int> codes;
    while (end < slots.size() && slots[end].font == slots[start].font && faceOf(end) == faceOf(start) &&
           riseOf(end) == riseOf(start))
      codes.push_back(slots[end++].code);
    const std::string font = FontName(run.faces[faceOf(start)]->Id(), slots[start].font) + matrix;
    if (state_.font != font) {
      out += font;
      state_.font = font;
    }
    const double offset = run.offsets[start];
    const double rise = riseOf(start);
    const std::string position = ' ' + Num(run.origin.x + along.x * offset - down.x * rise) + ' ' +
                                 Num(run.origin.y + along.y * offset - down.y * rise) + ' ' + Num(run.font->angle);
    out += StringLiteral(codes);
    if (run.explicitOffsets) {
      out += " [";
      // Each advance is the distance to the next offset, and the run's last glyph takes what is
      // left of the width: offsets 0, 10, 25 and width 40 give 10 15 15.
      for (size_t i = start; i < end; ++i)
        out += Num((i + 1 < run.offsets.size() ? run.offsets[i + 1] : run.width) - run.offsets[i]) + ' ';
      out += ']' + position + " Qx\n";
    } else {
      out += position + " Qt\n";
    }
    start = end;
  }
  const Path decorations = run.Decorations();
  if (!decorations.Empty()) {
    out += "Qn\n";
    AppendPath(out, decorations, false);
    out += "Qf\n";
  }
  EndClip(out, clip);
  // If the page refuses the text, the grown copies are dropped and a later run defines those
  // glyphs again.
  if (!sink_(out)) return;
  for (auto& [f, fonts] : grown) fonts_[run.faces[f]->Id()] = std::move(fonts);
}

}  // namespace qvx::gdi
