/*
 * Paints paths, strokes and text onto cairo image surfaces and reads single pixels back. A drawing
 * call gets a fresh cairo context from Begin, which sets clip and colour, then loads the path with
 * SetPath, paints and destroys the context, so no clip, path or colour carries over to the next
 * call. The pixels are what lasts between calls, in a RasterBitmap held by shared pointer. Text
 * takes the same road as Fill, as glyph outlines.
 */
#include "gdi/raster_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvx::gdi {
namespace {

// A shift of 0.5 moves whole-number coordinates to pixel centres; 0 leaves them on pixel edges.
void SetPath(cairo_t* cr, const Path& path, double shift) {
  Cairo().cairo_new_path(cr);
  for (const PathElement& element : path.Elements()) {
    const PathPoint* p = element.points;
    switch (element.kind) {
      case PathElement::Kind::kMove: Cairo().cairo_move_to(cr, p[0].x + shift, p[0].y + shift); break;
      case PathElement::Kind::kLine: Cairo().cairo_line_to(cr, p[0].x + shift, p[0].y + shift); break;
      case PathElement::Kind::kCurve:
        Cairo().cairo_curve_to(cr, p[0].x + shift, p[0].y + shift, p[1].x + shift, p[1].y + shift, p[2].x + shift,
                       p[2].y + shift);
        break;
      case PathElement::Kind::kClose: Cairo().cairo_close_path(cr); break;
    }
  }
}

}  // namespace

RasterBitmap::RasterBitmap(int w, int h, COLORREF background)
    : surface(Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)), width(w), height(h) {
  // cairo hands back an error surface rather than null when creation fails, so the status tells,
  // and the destructor can destroy it either way.
  if (!Ok()) return;
  cairo_t* cr = Cairo().cairo_create(surface);
  Cairo().cairo_set_source_rgb(cr, GetRValue(background) / 255.0, GetGValue(background) / 255.0, GetBValue(background) / 255.0);
  Cairo().cairo_paint(cr);
  Cairo().cairo_destroy(cr);
}

RasterBitmap::~RasterBitmap() { Cairo().cairo_surface_destroy(surface); }

COLORREF RasterBitmap::Pixel(int x, int y) const {
  if (!Ok() || x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  // Drawing still pending must reach the memory before it is read directly.
  Cairo().cairo_surface_flush(surface);
  const unsigned char* row = Cairo().cairo_image_surface_get_data(surface) + y * Cairo().cairo_image_surface_get_stride(surface);
  uint32_t pixel;
  std::memcpy(&pixel, row + x * 4, sizeof pixel);
  // RGB24 keeps red in bits 16 to 23, while COLORREF has it lowest: 0x00FF8000 becomes RGB(255,
  // 128, 0).
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

RasterSurface::RasterSurface(std::shared_ptr<RasterBitmap> bitmap) : bitmap_(std::move(bitmap)) {}

cairo_t* RasterSurface::Begin(COLORREF color, const Region* clip) {
  cairo_t* cr = Cairo().cairo_create(bitmap_->surface);
  if (clip != nullptr) {
    for (const RECT& r : clip->Rects()) Cairo().cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    Cairo().cairo_clip(cr);  // an empty region leaves nothing to draw on
  }
  Cairo().cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  return cr;
}

void RasterSurface::Fill(const Path& path, COLORREF color, FillRule rule, const Region* clip) {
  if (!bitmap_->Ok()) return;
  cairo_t* cr = Begin(color, clip);
  SetPath(cr, path, 0);
  Cairo().cairo_set_fill_rule(cr, rule == FillRule::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  Cairo().cairo_fill(cr);
  Cairo().cairo_destroy(cr);
}

void RasterSurface::Stroke(const Path& path, const StrokeStyle& style, const Region* clip) {
  if (!bitmap_->Ok()) return;
  cairo_t* cr = Begin(style.color, clip);
  // Thinner pens, zero width included, still draw a line one pixel wide.
  const double width = std::max(1.0, style.width);
  // Lines of odd width run through pixel centres, so a one-pixel line covers one row of pixels.
  const double shift = static_cast<long>(std::lround(width)) % 2 == 1 ? 0.5 : 0.0;
  SetPath(cr, path, shift);
  Cairo().cairo_set_line_width(cr, width);
  // A one-pixel line stops flush at its end points; wider ones get round ends that reach half a
  // width beyond.
  Cairo().cairo_set_line_cap(cr, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  Cairo().cairo_set_line_join(cr, width > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  Cairo().cairo_stroke(cr);
  Cairo().cairo_destroy(cr);
}

void RasterSurface::ShowText(const GlyphRun& run, COLORREF color, const Region* clip) {
  Fill(run.Outlines(), color, FillRule::kNonZero, clip);
}

}  // namespace qvx::gdi
