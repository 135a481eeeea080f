#include "gdi/text_shaping.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>

#include "gdi/drawing_libraries.h"

namespace qvx::gdi {
namespace {

struct Range {
  char32_t first, last;
};

// Blocks whose characters each draw as their own glyph, from the face's character map, on the
// baseline, left to right. Every other character (combining marks, joining and right-to-left
// scripts, the Indic scripts, formatting characters, everything past the first plane) is shaped.
constexpr Range kOneGlyphEach[] = {
    {0x0000, 0x02FF},    // Latin, IPA, spacing modifiers
    {0x0370, 0x0482},    // Greek, Cyrillic up to its combining marks
    {0x048A, 0x052F},    // Cyrillic after them
    {0x1E00, 0x1FFF},    // Latin and Greek extended
    {0x2000, 0x200B},    // spaces
    {0x2010, 0x2029},    // punctuation up to the embedding controls
    {0x202F, 0x205F},    // punctuation after them
    {0x2070, 0x20CF},    // super- and subscripts, currency
    {0x2100, 0x2BFF},    // letterlike, arrows, mathematics, technical, boxes, symbols, dingbats
    {0x2E00, 0x3029},    // punctuation, CJK radicals and symbols up to the tone marks
    {0x3030, 0x3098},    // CJK symbols, Hiragana up to the combining sound marks
    {0x309B, 0x4DBF},    // kana, Bopomofo, Hangul letters, enclosed and compatibility CJK, extension A
    {0x4E00, 0xA4CF},    // CJK ideographs, Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xE000, 0xFAFF},    // private use, CJK compatibility ideographs
    {0xFE10, 0xFE1F},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility and small forms
    {0xFF00, 0xFFEF},    // half- and full-width forms
    {0xFFF9, 0xFFFD},    // specials: the replacement character
};

bool OneGlyphEach(char32_t c) {
  if (c < 0x300) return true;
  const Range* after = std::upper_bound(std::begin(kOneGlyphEach), std::end(kOneGlyphEach), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
  return after != std::begin(kOneGlyphEach) && c <= std::prev(after)->last;
}

bool Unresolved(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Levels after the paragraph rules and the line's trailing white space (left-to-right paragraph,
// as the platform's text output lays text out unless told otherwise); all 0 if FriBidi fails.
std::vector<FriBidiLevel> EmbeddingLevels(const std::vector<uint32_t>& codes) {
  const ShapingCalls& calls = Shaping();
  const auto length = static_cast<FriBidiStrIndex>(codes.size());
  std::vector<FriBidiCharType> types(codes.size());
  std::vector<FriBidiBracketType> brackets(codes.size());
  std::vector<FriBidiLevel> levels(codes.size(), 0);
  calls.fribidi_get_bidi_types(codes.data(), length, types.data());
  calls.fribidi_get_bracket_types(codes.data(), length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_LTR;
  if (calls.fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) ==
          0 ||
      calls.fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), length, 0, direction, levels.data(), nullptr,
                                 nullptr) == 0)
    std::fill(levels.begin(), levels.end(), 0);
  return levels;
}

// A script for every character: common and inherited ones (spaces, digits, marks) take the one
// before them, or at the start the first one after.
std::vector<hb_script_t> Scripts(const std::vector<char32_t>& characters, hb_unicode_funcs_t* unicode) {
  std::vector<hb_script_t> scripts(characters.size(), HB_SCRIPT_COMMON);
  size_t firstResolved = characters.size();
  for (size_t i = 0; i < characters.size(); ++i) {
    const hb_script_t script = Shaping().hb_unicode_script(unicode, characters[i]);
    if (!Unresolved(script)) {
      scripts[i] = script;
      firstResolved = std::min(firstResolved, i);
    } else if (i > 0) {
      scripts[i] = scripts[i - 1];
    }
  }
  for (size_t i = 0; i < firstResolved && firstResolved < characters.size(); ++i) scripts[i] = scripts[firstResolved];
  return scripts;
}

// The face of every character, as an index into run.faces: the selected face where it has the
// character, else the one that stands in for it. Marks and formatting characters stay with the
// character before them, so a cluster is shaped whole.
std::vector<unsigned char> Faces(GlyphRun& run, const std::vector<char32_t>& characters,
                                 hb_unicode_funcs_t* unicode) {
  const FontFace& selected = *run.font->face;
  std::vector<unsigned char> faces(characters.size(), 0);
  for (size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    const hb_unicode_general_category_t category = Shaping().hb_unicode_general_category(unicode, c);
    const bool format = category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
    const bool mark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
    if (i > 0 && (format || (mark && run.faces[faces[i - 1]]->GlyphIndex(c) != 0))) {
      faces[i] = faces[i - 1];
    } else if (!format && HasFallback(c) && selected.GlyphIndex(c) == 0) {
      if (const FontFace* fallback = selected.Fallback(c)) faces[i] = run.FaceIndex(fallback);
    }
  }
  return faces;
}

struct Item {
  size_t start = 0;
  size_t end = 0;
  FriBidiLevel level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  unsigned char face = 0;
};

std::vector<Item> Items(const std::vector<FriBidiLevel>& levels, const std::vector<hb_script_t>& scripts,
                        const std::vector<unsigned char>& faces) {
  std::vector<Item> items;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (items.empty() || levels[i] != items.back().level || scripts[i] != items.back().script ||
        faces[i] != items.back().face)
      items.push_back({i, i, levels[i], scripts[i], faces[i]});
    items.back().end = i + 1;
  }
  return items;
}

// The items from left to right: from the highest level down to the lowest odd one, every stretch
// of items at that level or above turns round.
std::vector<size_t> VisualOrder(const std::vector<Item>& items) {
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  int highest = 0;
  int lowestOdd = 1000;
  for (const Item& item : items) {
    highest = std::max<int>(highest, item.level);
    if (item.level % 2 == 1) lowestOdd = std::min<int>(lowestOdd, item.level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t k = 0; k < order.size();) {
      if (items[order[k]].level < level) {
        ++k;
        continue;
      }
      size_t end = k;
      while (end < order.size() && items[order[end]].level >= level) ++end;
      std::reverse(order.begin() + static_cast<long>(k), order.begin() + static_cast<long>(end));
      k = end;
    }
  }
  return order;
}

// Each cluster advances by the caller's widths of its characters; its glyphs keep their places
// inside it.
void ApplyWidths(GlyphRun& run, const std::vector<unsigned>& clusters, const std::vector<size_t>& nextCluster,
                 const std::vector<unsigned char>& units, const INT* dx) {
  std::vector<size_t> unitOf(units.size() + 1, 0);
  for (size_t i = 0; i < units.size(); ++i) unitOf[i + 1] = unitOf[i] + units[i];
  auto clusterWidth = [&](unsigned cluster) {
    double width = 0;
    for (size_t u = unitOf[cluster]; u < unitOf[nextCluster[cluster]]; ++u) width += dx[u];
    return width;
  };
  double pen = 0;
  double clusterStart = 0;
  for (size_t g = 0; g < run.glyphs.size(); ++g) {
    if (g > 0 && clusters[g] != clusters[g - 1]) pen += clusterWidth(clusters[g - 1]);
    if (g == 0 || clusters[g] != clusters[g - 1]) clusterStart = run.offsets[g];
    run.offsets[g] = pen + (run.offsets[g] - clusterStart);
  }
  run.width = run.glyphs.empty() ? 0 : pen + clusterWidth(clusters.back());
}

}  // namespace

bool HasFallback(char32_t character) { return character >= 0x20 && !(character >= 0x7F && character < 0xA0); }

bool NeedsShaping(char32_t character) { return !OneGlyphEach(character); }

void ShapeText(GlyphRun& run, const std::vector<unsigned char>& units, const INT* dx) {
  const ShapingCalls& calls = Shaping();
  const std::vector<char32_t> characters = std::move(run.characters);
  const std::vector<uint32_t> codes(characters.begin(), characters.end());
  hb_unicode_funcs_t* unicode = calls.hb_unicode_funcs_get_default();
  const std::vector<Item> items =
      Items(EmbeddingLevels(codes), Scripts(characters, unicode), Faces(run, characters, unicode));

  run.characters.clear();
  std::vector<unsigned> clusters;
  const double em = run.font->em;
  const double xScale = run.font->xScale;
  double pen = 0;
  bool risen = false;
  hb_buffer_t* buffer = calls.hb_buffer_create();
  for (const size_t index : VisualOrder(items)) {
    const Item& item = items[index];
    const FontFace& face = *run.faces[item.face];
    calls.hb_buffer_clear_contents(buffer);
    // The whole text goes in as context, so letters join across the items' edges.
    calls.hb_buffer_add_utf32(buffer, codes.data(), static_cast<int>(codes.size()), static_cast<unsigned>(item.start),
                              static_cast<int>(item.end - item.start));
    calls.hb_buffer_set_direction(buffer, item.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    calls.hb_buffer_set_script(buffer, item.script);
    calls.hb_buffer_set_language(buffer, calls.hb_language_get_default());
    calls.hb_shape(face.Shaper(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = calls.hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = calls.hb_buffer_get_glyph_positions(buffer, nullptr);
    const double k = em / face.Metrics().unitsPerEm;
    for (unsigned g = 0; g < count; ++g) {
      run.glyphs.push_back(infos[g].codepoint);
      run.faceOf.push_back(item.face);
      clusters.push_back(infos[g].cluster);
      run.offsets.push_back(pen + positions[g].x_offset * k * xScale);
      run.rises.push_back(positions[g].y_offset * k);
      risen = risen || positions[g].y_offset != 0;
      pen += positions[g].x_advance * k * xScale;
    }
  }
  calls.hb_buffer_destroy(buffer);
  if (!risen) run.rises.clear();
  run.width = pen;
  run.explicitOffsets = true;

  // A glyph that is a cluster of one character on its own shows that character.
  std::vector<unsigned> glyphsOf(characters.size() + 1, 0);
  for (const unsigned cluster : clusters) ++glyphsOf[cluster];
  std::vector<size_t> nextCluster(characters.size() + 1, characters.size());
  for (size_t i = characters.size(); i-- > 0;) nextCluster[i] = glyphsOf[i + 1] > 0 ? i + 1 : nextCluster[i + 1];
  run.characters.reserve(clusters.size());
  for (const unsigned cluster : clusters)
    run.characters.push_back(glyphsOf[cluster] == 1 && nextCluster[cluster] == cluster + 1 ? characters[cluster] : 0);
  if (dx != nullptr) ApplyWidths(run, clusters, nextCluster, units, dx);
}

}  // namespace qvx::gdi
