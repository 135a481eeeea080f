/*
 * Turns a request for a family, weight and slant into an open FreeType face and serves its
 * metrics, glyph numbers, advances and outlines in font units. Match finds the file through the
 * remembered choices or fontconfig, then Open loads it or returns the face already opened for that
 * file and index. Glyph data is read on first use and kept in the face. Locks nest in one
 * direction: a face's fallback mutex, then the cache mutex or a face's own mutex, then the
 * FreeType mutex, which is taken last.
 */
#include "gdi/font_face.h"

#include <atomic>
#include <algorithm>
#include <tuple>
#include <utility>

#include "base/unicode.h"
#include "gdi/drawing_libraries.h"
#include "gdi/font_choices.h"

namespace qvx::gdi {
namespace {

// FreeType's library object is not safe to share between threads without a lock; every call
// that opens or reads a face holds this one.
std::mutex& FreeTypeMutex() {
  static std::mutex mutex;
  return mutex;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library created = nullptr;
    Fonts().FT_Init_FreeType(&created);
    return created;
  }();
  return library;
}

using FileChoice = FontFileChoice;

// fontconfig's substitution rules hold the metric-compatible aliases (a family that is not
// installed is replaced by one with the same widths).
bool ChooseFile(const std::string& family, int weight, bool italic, FileChoice& choice) {
  FcPattern* pattern = Fonts().FcPatternCreate();
  if (!family.empty()) Fonts().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // A weight of zero or less is asked for as 400. fontconfig has its own scale, where 700 becomes
  // 200.
  Fonts().FcPatternAddInteger(pattern, FC_WEIGHT, Fonts().FcWeightFromOpenType(weight <= 0 ? 400 : weight));
  Fonts().FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  Fonts().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  Fonts().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  Fonts().FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = Fonts().FcFontMatch(nullptr, pattern, &result);
  Fonts().FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* file = nullptr;
  FcChar8* matched = nullptr;
  const bool found = Fonts().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  // The strings belong to match, so they are copied before it is destroyed. Without an index in
  // the pattern, choice.index keeps its value.
  if (found) {
    choice.file = reinterpret_cast<const char*>(file);
    Fonts().FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
    if (Fonts().FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
      choice.family = reinterpret_cast<const char*>(matched);
  }
  Fonts().FcPatternDestroy(match);
  return found;
}

// State passed through FreeType's outline callbacks. last is the end of the previous segment,
// which ConicTo needs because FreeType hands over only the control and end points. The callbacks
// return 0 to go on.
struct OutlineSink {
  Path* path;
  static PathPoint Point(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }
  PathPoint last;
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  // FreeType reports no end of a contour, so the next one's start closes it; LoadLocked closes the
  // last.
  sink->path->Close();
  sink->last = OutlineSink::Point(to);
  sink->path->MoveTo(sink->last);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->last = OutlineSink::Point(to);
  sink->path->LineTo(sink->last);
  return 0;
}

// A quadratic segment is the cubic whose controls lie two thirds of the way to its control.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  const PathPoint c = OutlineSink::Point(control);
  const PathPoint end = OutlineSink::Point(to);
  // From (0,0) with control (30,60) to (60,0), c1 is (20,40) and c2 is (40,40).
  const PathPoint c1{sink->last.x + 2.0 / 3.0 * (c.x - sink->last.x), sink->last.y + 2.0 / 3.0 * (c.y - sink->last.y)};
  const PathPoint c2{end.x + 2.0 / 3.0 * (c.x - end.x), end.y + 2.0 / 3.0 * (c.y - end.y)};
  sink->path->CurveTo(c1, c2, end);
  sink->last = end;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->last = OutlineSink::Point(to);
  sink->path->CurveTo(OutlineSink::Point(c1), OutlineSink::Point(c2), sink->last);
  return 0;
}

}  // namespace

// Closing the face takes FreeTypeMutex, so this must not be destroyed by a thread that already
// holds it.
struct FontFace::FreeTypeFace {
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    std::lock_guard lock(FreeTypeMutex());
    if (face != nullptr) Fonts().FT_Done_Face(face);
  }
};

// Every installed face for the face's family, weight and slant, best first, with the characters
// each has; sorted once, on the first character the face lacks.
struct FontFace::FallbackOrder {
  FcFontSet* fonts = nullptr;
  ~FallbackOrder() {
    if (fonts != nullptr) Fonts().FcFontSetDestroy(fonts);
  }
};

// Created by Shaper alone, so a face that shapes no text does not load HarfBuzz here. Font, face
// and blob are separate references, released in reverse order of creation.
struct FontFace::ShapingFace {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  ~ShapingFace() {
    Shaping().hb_font_destroy(font);
    Shaping().hb_face_destroy(face);
    Shaping().hb_blob_destroy(blob);
  }
};

namespace {

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// kNoGlyph marks a slot not looked up yet; 0 would mean a character the font lacks.
FontFace::FontFace() { latinIndices_.fill(kNoGlyph); }

// Opened faces stay in byFile for the life of the process, which lets Fallback hand out raw
// pointers. A face keeps the family it was first opened with, whatever later callers pass.
// Failures return null and are not cached.
std::shared_ptr<const FontFace> FontFace::Open(const std::string& file, int index, const std::string& family) {
  static std::map<std::pair<std::string, int>, std::shared_ptr<const FontFace>> byFile;
  static std::atomic<int> nextId{1};
  const auto key = std::make_pair(file, index);
  std::lock_guard cacheLock(CacheMutex());
  if (auto found = byFile.find(key); found != byFile.end()) return found->second;

  std::shared_ptr<FontFace> face(new FontFace);
  face->ft_ = std::make_unique<FreeTypeFace>();
  // Declared after face so that a failed open releases the lock before face is destroyed, whose
  // destructor takes it again.
  std::lock_guard lock(FreeTypeMutex());
  if (Library() == nullptr || Fonts().FT_New_Face(Library(), file.c_str(), index, &face->ft_->face) != 0 ||
      !FT_IS_SCALABLE(face->ft_->face))
    return nullptr;
  FT_Face ft = face->ft_->face;
  Fonts().FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
  face->file_ = file;
  face->index_ = index;
  face->family_ = family;
  face->id_ = nextId++;
  FaceMetrics& m = face->metrics_;
  m.unitsPerEm = ft->units_per_EM;
  // FreeType's descender is negative below the baseline: with ascender 1900, descender -500 and
  // height 2700 the descent is 500 and the gap 2700 - 2400 = 300.
  m.ascent = ft->ascender;
  m.descent = -ft->descender;
  m.lineGap = ft->height - (ft->ascender - ft->descender);
  m.maxWidth = static_cast<int>(ft->bbox.xMax - ft->bbox.xMin);
  m.underlinePosition = ft->underline_position;
  m.underlineThickness = ft->underline_thickness;
  m.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  m.weight = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
  m.fixedPitch = FT_IS_FIXED_WIDTH(ft);
  m.averageWidth = m.unitsPerEm / 2;
  m.strikeoutPosition = m.ascent / 4;
  m.strikeoutThickness = m.underlineThickness;
  if (const auto* os2 = static_cast<const TT_OS2*>(Fonts().FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF) {
    // The cell the platform measures is the OS/2 table's clipping ascent and descent.
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      // With 2000 and 600 and a height of 2700 the gap becomes 100; a cell taller than the height
      // would make it negative, so it stops at 0.
      m.ascent = os2->usWinAscent;
      m.descent = os2->usWinDescent;
      m.lineGap = std::max(0, static_cast<int>(ft->height) - (m.ascent + m.descent));
    }
    if (os2->xAvgCharWidth > 0) m.averageWidth = os2->xAvgCharWidth;
    if (os2->yStrikeoutSize > 0) {
      m.strikeoutPosition = os2->yStrikeoutPosition;
      m.strikeoutThickness = os2->yStrikeoutSize;
    }
    if (os2->usWeightClass > 0) m.weight = os2->usWeightClass;
  }
  // Both thicknesses end up at least 1: an em of 2048 gives 2048 / 20 = 102. The strikeout may
  // borrow the underline's, so the underline is settled first.
  if (m.underlineThickness <= 0) m.underlineThickness = std::max(1, m.unitsPerEm / 20);
  if (m.strikeoutThickness <= 0) m.strikeoutThickness = m.underlineThickness;
  byFile.emplace(key, face);
  return face;
}

std::shared_ptr<const FontFace> FontFace::Match(std::u16string_view faceName, int weight, bool italic) {
  // fontconfig's answer for a request does not change while the process runs, and matching costs
  // far more than drawing a watermark: each request is matched once.
  static std::map<std::tuple<std::string, int, bool>, std::shared_ptr<const FontFace>> byRequest;
  const std::string family = base::ToUtf8(faceName);
  const auto request = std::make_tuple(family, weight, italic);
  {
    // Held for the lookup alone, as Open below takes the same mutex.
    std::lock_guard cacheLock(CacheMutex());
    if (auto found = byRequest.find(request); found != byRequest.end()) return found->second;
  }
  FileChoice choice;
  if (std::optional<FileChoice> remembered = RememberedFontChoice(family, weight, italic)) {
    choice = std::move(*remembered);
  } else {
    {
      std::lock_guard lock(FreeTypeMutex());
      // If the family finds nothing, the same weight and slant are tried with no family at all.
      if (!ChooseFile(family, weight, italic, choice) && !ChooseFile("", weight, italic, choice)) return nullptr;
    }
    RememberFontChoice(family, weight, italic, choice);
  }
  // Requests that fontconfig sends to the same file share one face.
  std::shared_ptr<const FontFace> face = Open(choice.file, choice.index, choice.family);
  // A face that does not open is not cached, so the request is tried again next time.
  if (face == nullptr) return nullptr;
  std::lock_guard cacheLock(CacheMutex());
  return byRequest.emplace(request, face).first->second;
}

// Destroying the owned FreeTypeFace, FallbackOrder and ShapingFace needs their full types, which
// are complete only in this source.
FontFace::~FontFace() = default;

unsigned FontFace::GlyphIndex(char32_t codePoint) const {
  std::lock_guard lock(mutex_);
  return IndexLocked(codePoint);
}

// Needs mutex_ held. Small code points go to the array, others to the map, and an answer of 0 for
// a missing character is stored too, so FreeType is asked once per character.
unsigned FontFace::IndexLocked(char32_t codePoint) const {
  const bool latin = codePoint < latinIndices_.size();
  if (latin && latinIndices_[codePoint] != kNoGlyph) return latinIndices_[codePoint];
  if (!latin)
    if (const auto found = indices_.find(codePoint); found != indices_.end()) return found->second;
  unsigned glyph = 0;
  {
    std::lock_guard ftLock(FreeTypeMutex());
    glyph = Fonts().FT_Get_Char_Index(ft_->face, codePoint);
  }
  (latin ? latinIndices_[codePoint] : indices_[codePoint]) = glyph;
  return glyph;
}

void FontFace::MapCharacters(const std::vector<char32_t>& characters, std::vector<unsigned>* glyphs,
                             std::vector<int>* advances) const {
  glyphs->resize(characters.size());
  advances->resize(characters.size());
  // Held for the whole run, so the loop uses the Locked methods; the public ones would lock mutex_
  // again.
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < characters.size(); ++i) {
    (*glyphs)[i] = IndexLocked(characters[i]);
    const unsigned glyph = (*glyphs)[i];
    const bool known = glyph < advances_.size() && advances_[glyph] != kNoAdvance;
    (*advances)[i] = known ? advances_[glyph] : LoadLocked(glyph).advance;
  }
}

// The reference is used after the lock is gone, so entries of glyphs_ must not be moved, changed
// or erased.
const FontFace::Glyph& FontFace::Load(unsigned glyph) const {
  std::lock_guard lock(mutex_);
  return LoadLocked(glyph);
}

// Needs mutex_ held. A glyph that fails to load is kept as a default Glyph and not tried again.
const FontFace::Glyph& FontFace::LoadLocked(unsigned glyph) const {
  if (auto found = glyphs_.find(glyph); found != glyphs_.end()) return found->second;
  Glyph loaded;
  {
    // ft->glyph is the face's single slot, overwritten by the next load, so everything is copied
    // out under this lock.
    std::lock_guard ftLock(FreeTypeMutex());
    FT_Face ft = ft_->face;
    // Unscaled loading gives font units, so one cached glyph serves every size.
    if (Fonts().FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
      loaded.advance = static_cast<int>(ft->glyph->metrics.horiAdvance);
      if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        OutlineSink sink{&loaded.outline, {}};
        const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
        Fonts().FT_Outline_Decompose(&ft->glyph->outline, &funcs, &sink);
        loaded.outline.Close();
        FT_BBox box;
        Fonts().FT_Outline_Get_CBox(&ft->glyph->outline, &box);
        loaded.box = {static_cast<int>(box.xMin), static_cast<int>(box.yMin), static_cast<int>(box.xMax),
                      static_cast<int>(box.yMax)};
      }
    }
  }
  // Glyph 57 with 40 entries grows the table to 58, and 40 to 56 stay marked as unknown.
  if (glyph >= advances_.size()) advances_.resize(glyph + 1, kNoAdvance);
  advances_[glyph] = loaded.advance;
  return glyphs_.emplace(glyph, std::move(loaded)).first->second;
}

int FontFace::Advance(unsigned glyph) const { return Load(glyph).advance; }
const Path& FontFace::Outline(unsigned glyph) const { return Load(glyph).outline; }
GlyphBox FontFace::Box(unsigned glyph) const { return Load(glyph).box; }

// Returns the first face in the sorted order that opens and has the character, or null.
const FontFace* FontFace::Fallback(char32_t codePoint) const {
  std::lock_guard lock(fallbackMutex_);
  if (const auto found = fallbacks_.find(codePoint); found != fallbacks_.end()) return found->second;
  if (fallbackOrder_ == nullptr) {
    auto order = std::make_unique<FallbackOrder>();
    // Released at the end of this block, before Open and GlyphIndex below take it.
    std::lock_guard ftLock(FreeTypeMutex());
    FcPattern* pattern = Fonts().FcPatternCreate();
    Fonts().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
    Fonts().FcPatternAddInteger(pattern, FC_WEIGHT, Fonts().FcWeightFromOpenType(metrics_.weight));
    Fonts().FcPatternAddInteger(pattern, FC_SLANT, metrics_.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fonts().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Fonts().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Fonts().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    order->fonts = Fonts().FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    Fonts().FcPatternDestroy(pattern);
    fallbackOrder_ = std::move(order);
  }
  const FontFace* chosen = nullptr;
  const FcFontSet* fonts = fallbackOrder_->fonts;
  for (int i = 0; fonts != nullptr && chosen == nullptr && i < fonts->nfont; ++i) {
    const FcPattern* font = fonts->fonts[i];
    FcCharSet* characters = nullptr;
    FcBool scalable = FcFalse;
    FcChar8* file = nullptr;
    int index = 0;
    FcChar8* family = nullptr;
    // A pattern's values belong to the pattern: reading them takes no lock.
    if (Fonts().FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch ||
        !Fonts().FcCharSetHasChar(characters, codePoint) ||
        Fonts().FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
        Fonts().FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    Fonts().FcPatternGetInteger(font, FC_INDEX, 0, &index);
    Fonts().FcPatternGetString(font, FC_FAMILY, 0, &family);
    const std::string path = reinterpret_cast<const char*>(file);
    if (path == file_ && index == index_) continue;
    const std::shared_ptr<const FontFace> face =
        Open(path, index, family != nullptr ? reinterpret_cast<const char*>(family) : "");
    if (face != nullptr && face->GlyphIndex(codePoint) != 0) chosen = face.get();
  }
  // Null is kept as well, so a character no face has is searched for once.
  fallbacks_.emplace(codePoint, chosen);
  return chosen;
}

// The font reads its file through HarfBuzz, apart from FreeType, and belongs to this face. The
// scale must be set before it is made immutable, after which HarfBuzz ignores changes.
hb_font_t* FontFace::Shaper() const {
  std::lock_guard lock(mutex_);
  if (shaping_ == nullptr) {
    auto shaping = std::make_unique<ShapingFace>();
    shaping->blob = Shaping().hb_blob_create_from_file(file_.c_str());
    shaping->face = Shaping().hb_face_create(shaping->blob, static_cast<unsigned>(index_));
    shaping->font = Shaping().hb_font_create(shaping->face);
    // Positions in font units, as the outlines are.
    Shaping().hb_font_set_scale(shaping->font, metrics_.unitsPerEm, metrics_.unitsPerEm);
    // Shaping with an immutable font is safe from any thread.
    Shaping().hb_font_make_immutable(shaping->font);
    shaping_ = std::move(shaping);
  }
  return shaping_->font;
}

}  // namespace qvx::gdi
