// Drawing as PostScript for the page being printed.
//
// Coordinates are device units with y down: BeginPage maps them onto the page (the origin at
// the printable area's corner, PHYSICALOFFSETX/Y from the paper's top-left corner). Text is shown
// with Type 3 fonts made from the outlines of the very faces the text was measured with, so the
// ink lies exactly where the measurements say. Each glyph is defined once per job, the first
// time a page uses it, in global memory so that the end of a page (restore) keeps it; pages then
// name glyphs by one-byte codes, which keeps a text page to a few kilobytes.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/drawing_surface.h"

namespace qvx::gdi {

// Writes PostScript into the current page of the job; false when there is no page to write to.
using PageSink = std::function<bool(std::string_view postscript)>;

// The page in device units, as the device context's GetDeviceCaps reports it.
struct PageGeometry {
  int dpiX = 600;
  int dpiY = 600;
  int physicalHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
};

class PsDrawingSurface final : public DrawingSurface {
 public:
  PsDrawingSurface(PageSink sink, PageGeometry geometry);

  // After the job's writer has begun a page. The first page of a job also carries the drawing
  // procedures, and glyphs defined for an earlier job are forgotten.
  void BeginPage(bool firstPageOfJob);
  // After something else wrote into the page: colour, font and line settings may have changed.
  void ForgetState();

  void Fill(const Path& path, COLORREF color, FillRule rule, const Region* clip) override;
  void Stroke(const Path& path, const StrokeStyle& style, const Region* clip) override;
  void ShowText(const GlyphRun& run, COLORREF color, const Region* clip) override;

 private:
  // Where a glyph lives: one of a face's Type 3 fonts of 256 codes, and its code there.
  struct GlyphSlot {
    int font = -1;  // none yet
    int code = 0;
  };
  struct FaceFonts {
    std::vector<GlyphSlot> glyphs;  // by glyph index
    const GlyphSlot* Find(unsigned glyph) const {
      return glyph < glyphs.size() && glyphs[glyph].font >= 0 ? &glyphs[glyph] : nullptr;
    }
    std::vector<std::array<bool, 256>> used;  // per font of the face
  };
  // What the page's graphics state holds, as far as this surface set it.
  struct PageState {
    COLORREF color = CLR_INVALID;
    std::string font;
  };

  void Emit(std::string& out);
  void SetColor(std::string& out, COLORREF color);
  void BeginClip(std::string& out, const Region* clip);
  void EndClip(std::string& out, const Region* clip);
  GlyphSlot Slot(const FontFace& face, unsigned glyph, char32_t character, std::string& definitions,
                 FaceFonts& faceFonts) const;

  PageSink sink_;
  std::string pageMatrix_;  // from device units to the page's points, which every page begins with
  std::map<int, FaceFonts> fonts_;  // by face, for the job
  PageState state_;
  PageState saved_;  // across a clipped operation's gsave
};

// The drawing procedures, once per job.
std::string_view PsDrawingProcedures();

}  // namespace qvx::gdi
