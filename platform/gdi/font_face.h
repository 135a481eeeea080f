// Installed font faces: fontconfig chooses the file for a face name, weight and slant (with its
// metric-compatible aliases, so a request for Arial finds a face with Arial's metrics), FreeType
// reads its metrics and glyph outlines. Every device context measures and draws with these, so
// printer and raster contexts agree to the unit. A character that a face lacks is drawn from the
// face fontconfig ranks next that has it, and HarfBuzz shapes text with the same files.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <string>
#include <string_view>

#include "gdi/path.h"

struct hb_font_t;

namespace qvx::gdi {

// Design metrics of a face, in font units.
struct FaceMetrics {
  int unitsPerEm = 1000;
  int ascent = 0;   // above the baseline, positive
  int descent = 0;  // below the baseline, positive
  int lineGap = 0;
  int averageWidth = 0;
  int maxWidth = 0;
  int underlinePosition = 0;  // negative: below the baseline
  int underlineThickness = 0;
  int strikeoutPosition = 0;
  int strikeoutThickness = 0;
  int weight = 400;
  bool italic = false;
  bool fixedPitch = false;
};

struct GlyphBox {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

class FontFace {
 public:
  // The installed face closest to the request; null only when no font at all can be opened.
  static std::shared_ptr<const FontFace> Match(std::u16string_view faceName, int weight, bool italic);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The face of the file, shared by every request that fontconfig answers with it; null when
  // FreeType cannot read it as a scalable face.
  static std::shared_ptr<const FontFace> Open(const std::string& file, int index, const std::string& family);

  const std::string& Family() const { return family_; }
  const FaceMetrics& Metrics() const { return metrics_; }
  // Distinct for every opened face of the process, for naming it in output.
  int Id() const { return id_; }

  unsigned GlyphIndex(char32_t codePoint) const;
  // Advance width in font units.
  int Advance(unsigned glyph) const;
  // The glyph of each character and its advance, in one go for a run of text.
  void MapCharacters(const std::vector<char32_t>& characters, std::vector<unsigned>* glyphs,
                     std::vector<int>* advances) const;
  // The glyph's outline in font units with y up, and its bounds.
  const Path& Outline(unsigned glyph) const;
  GlyphBox Box(unsigned glyph) const;

  // The face that has a glyph for a character this one lacks: the first of the installed faces in
  // fontconfig's order for this face's family, weight and slant. Null when none has it. Opened
  // faces stay open for the life of the process, so the pointer stays good.
  const FontFace* Fallback(char32_t codePoint) const;
  // The face for HarfBuzz, in font units; made on first use.
  hb_font_t* Shaper() const;

 private:
  struct Glyph {
    int advance = 0;
    GlyphBox box;
    Path outline;
  };
  struct FreeTypeFace;
  struct FallbackOrder;
  struct ShapingFace;

  FontFace();
  const Glyph& Load(unsigned glyph) const;
  // With mutex_ held.
  unsigned IndexLocked(char32_t codePoint) const;
  const Glyph& LoadLocked(unsigned glyph) const;

  std::unique_ptr<FreeTypeFace> ft_;
  std::string file_;
  int index_ = 0;
  std::string family_;
  FaceMetrics metrics_;
  int id_ = 0;
  mutable std::mutex mutex_;
  mutable std::unordered_map<unsigned, Glyph> glyphs_;
  // Text asks for the same characters again and again: the first 256 by table, the rest by hash.
  static constexpr unsigned kNoGlyph = ~0u;
  mutable std::array<unsigned, 256> latinIndices_;
  mutable std::unordered_map<char32_t, unsigned> indices_;
  mutable std::vector<int> advances_;  // by glyph, of the glyphs loaded; kNoAdvance for the others
  static constexpr int kNoAdvance = -1;
  // Apart from mutex_: the search opens other faces and reads their glyphs.
  mutable std::mutex fallbackMutex_;
  mutable std::unordered_map<char32_t, const FontFace*> fallbacks_;
  mutable std::unique_ptr<FallbackOrder> fallbackOrder_;
  mutable std::unique_ptr<ShapingFace> shaping_;
};

}  // namespace qvx::gdi
