// EnumFontFamiliesExW over the families fontconfig knows: with an empty face name one entry per
// family (and per core face that a metric-compatible family stands in for), with a face name one
// entry per style of that family.
#include <winbase.h>
#include <winerror.h>
#include <wingdi.h>

#include <cstring>
#include <map>
#include <string>

#include "base/case_map.h"
#include "base/unicode.h"
#include "gdi/drawing_paint.h"
#include "gdi/drawing_libraries.h"
#include "gdi/font_face.h"
#include "gdi/font_instance.h"

using namespace qvx::gdi;

namespace {

struct Entry {
  std::u16string family;
  std::u16string style;
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixed = false;
};

std::u16string Folded(std::u16string text) {
  for (char16_t& unit : text) unit = qvx::base::ToUpperUnit(unit);
  return text;
}

std::u16string Text(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (Fonts().FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) return {};
  return qvx::base::FromUtf8(reinterpret_cast<const char*>(value));
}

// The faces that documents and stored settings name most often. fontconfig stands a
// metric-compatible family in for them when the originals are not installed; they are listed under
// their own names then, as the faces that drawing with those names gets, so that a choice stored as
// "Arial" is found in a list of faces again.
constexpr const char16_t* kStandInFaces[] = {u"Arial", u"Times New Roman", u"Courier New"};

void AddStandIns(std::map<std::u16string, Entry>& entries) {
  const std::shared_ptr<const FontFace> fallback = FontFace::Match(u"", FW_NORMAL, false);
  for (const char16_t* face : kStandInFaces) {
    if (entries.count(Folded(face)) != 0) continue;
    const std::shared_ptr<const FontFace> standIn = FontFace::Match(face, FW_NORMAL, false);
    // Without a stand-in of its own the name only gets the default face.
    if (standIn == nullptr || (fallback != nullptr && standIn->Family() == fallback->Family())) continue;
    const auto found = entries.find(Folded(qvx::base::FromUtf8(standIn->Family())));
    if (found == entries.end()) continue;
    Entry entry = found->second;
    entry.family = face;
    entry.style = u"Regular";
    entry.weight = FW_NORMAL;
    entry.italic = false;
    entries.emplace(Folded(face), std::move(entry));
  }
}

std::map<std::u16string, Entry> ListFaces(const std::u16string& family) {
  FcPattern* pattern = Fonts().FcPatternCreate();
  Fonts().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  const std::string family8 = qvx::base::ToUtf8(family);
  if (!family.empty()) Fonts().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family8.c_str()));
  FcObjectSet* objects = Fonts().FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
  FcFontSet* fonts = Fonts().FcFontList(nullptr, pattern, objects);
  Fonts().FcObjectSetDestroy(objects);
  Fonts().FcPatternDestroy(pattern);
  std::map<std::u16string, Entry> entries;  // keyed without regard to case, so each is listed once
  if (fonts == nullptr) return entries;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    Entry entry;
    entry.family = Text(font, FC_FAMILY);
    entry.style = Text(font, FC_STYLE);
    if (entry.family.empty() || entry.family.size() >= LF_FACESIZE) continue;
    int value = 0;
    if (Fonts().FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch) entry.weight = Fonts().FcWeightToOpenType(value);
    if (Fonts().FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch) entry.italic = value != FC_SLANT_ROMAN;
    if (Fonts().FcPatternGetInteger(font, FC_SPACING, 0, &value) == FcResultMatch) entry.fixed = value >= FC_MONO;
    std::u16string key = Folded(entry.family);
    if (!family.empty()) key += u'\n' + Folded(entry.style);
    entries.emplace(std::move(key), std::move(entry));
  }
  Fonts().FcFontSetDestroy(fonts);
  if (family.empty()) AddStandIns(entries);
  return entries;
}

template <size_t N>
void Copy(WCHAR (&to)[N], const std::u16string& from) {
  const size_t count = std::min(from.size(), N - 1);
  std::char_traits<char16_t>::copy(to, from.data(), count);
  to[count] = 0;
}

}  // namespace

extern "C" int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                          DWORD /*dwFlags*/) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || lpLogfont == nullptr || lpProc == nullptr) {
    if (context != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int pixels = context->DeviceCaps(LOGPIXELSY);
  int result = 1;
  std::u16string family(lpLogfont->lfFaceName,
                        std::char_traits<char16_t>::length(lpLogfont->lfFaceName));
  for (const auto& [key, entry] : ListFaces(family)) {
    ENUMLOGFONTEXW logfont{};
    LOGFONTW& lf = logfont.elfLogFont;
    Copy(lf.lfFaceName, entry.family);
    lf.lfWeight = entry.weight;
    lf.lfItalic = entry.italic ? 1 : 0;
    lf.lfCharSet = lpLogfont->lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lpLogfont->lfCharSet;
    lf.lfPitchAndFamily = entry.fixed ? FIXED_PITCH : VARIABLE_PITCH;
    Copy(logfont.elfFullName, entry.style.empty() ? entry.family : entry.family + u" " + entry.style);
    Copy(logfont.elfStyle, entry.style);
    Copy(logfont.elfScript, u"Western");
    NEWTEXTMETRICEXW metrics{};
    if (std::shared_ptr<const FontInstance> font = ResolveFont(lf, pixels)) {
      const TEXTMETRICW tm = font->TextMetrics();
      static_assert(offsetof(NEWTEXTMETRICW, tmCharSet) == offsetof(TEXTMETRICW, tmCharSet));
      std::memcpy(&metrics.ntmTm, &tm, sizeof tm);
      metrics.ntmTm.ntmSizeEM = static_cast<UINT>(font->face->Metrics().unitsPerEm);
      metrics.ntmTm.ntmCellHeight = static_cast<UINT>(font->face->Metrics().ascent + font->face->Metrics().descent);
      metrics.ntmTm.ntmAvgWidth = static_cast<UINT>(font->face->Metrics().averageWidth);
    }
    lf.lfHeight = metrics.ntmTm.tmHeight;
    result = lpProc(&lf, reinterpret_cast<const TEXTMETRICW*>(&metrics), TRUETYPE_FONTTYPE, lParam);
    if (result == 0) break;
  }
  return result;
}
