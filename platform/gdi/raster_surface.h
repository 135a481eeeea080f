// Raster drawing on cairo image surfaces: bitmaps of memory contexts and the pages of raster
// contexts (previews, window painting).
#pragma once

#include <memory>

#include "gdi/drawing_libraries.h"
#include "gdi/drawing_surface.h"

namespace qvx::gdi {

struct RasterBitmap {
  RasterBitmap(int width, int height, COLORREF background);
  ~RasterBitmap();
  RasterBitmap(const RasterBitmap&) = delete;
  RasterBitmap& operator=(const RasterBitmap&) = delete;

  bool Ok() const { return Cairo().cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  COLORREF Pixel(int x, int y) const;

  cairo_surface_t* surface;
  int width;
  int height;
};

class RasterSurface final : public DrawingSurface {
 public:
  explicit RasterSurface(std::shared_ptr<RasterBitmap> bitmap);

  void Fill(const Path& path, COLORREF color, FillRule rule, const Region* clip) override;
  void Stroke(const Path& path, const StrokeStyle& style, const Region* clip) override;
  void ShowText(const GlyphRun& run, COLORREF color, const Region* clip) override;

 private:
  // A drawing context for one operation, clipped and coloured.
  cairo_t* Begin(COLORREF color, const Region* clip);

  std::shared_ptr<RasterBitmap> bitmap_;
};

}  // namespace qvx::gdi
