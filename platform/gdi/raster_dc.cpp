/*
 * Provides device contexts that draw into 32-bit pictures in memory through cairo, and ways to get
 * the pixels out again. A bitmap is made by MakeBitmap, held in a shared GdiObject and paired with
 * a RasterDc by AddRasterDc, which registers the context and returns its handle. Two kinds come
 * from this: a page, white and with its own size, and a memory context, which starts on a shared
 * one-pixel bitmap. The functions that read pixels go through FindRasterDc, so a handle of another
 * kind of context is turned away.
 */
#include "gdi/raster_dc.h"

#include <wingdi.h>
#include <winbase.h>
#include <winerror.h>

#include <cmath>

#include "gdi/dc_drawing.h"
#include "gdi/dc_handles.h"
#include "gdi/raster_surface.h"

namespace qvx::gdi {
namespace {

// The resolution of a memory context that has no usable context to take one from.
constexpr int kScreenDpi = 96;
// Larger pictures are refused rather than risk memory on a caller's mistake.
constexpr long long kMaxPixels = 1LL << 28;
constexpr int kMaxSide = 32767;

// Both limits are needed: 32767 by 32767 passes the side test but has over a thousand million
// pixels, while 32767 by 8192 is just under the 268,435,456 allowed.
bool SizeAllowed(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<long long>(width) * height <= kMaxPixels;
}

// Null when the picture could not be made, which callers turn into their own failure.
ObjectRef MakeBitmap(int width, int height, COLORREF background) {
  auto bitmap = std::make_shared<RasterBitmap>(width, height, background);
  if (!bitmap->Ok()) return nullptr;
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BITMAP;
  object->bitmap = std::move(bitmap);
  return object;
}

// What a new memory context holds before the application selects its own bitmap.
const ObjectRef& DefaultBitmap() {
  // Built once, on first use, and shared: until they select something else, all memory contexts
  // draw on this same pixel.
  static const ObjectRef bitmap = [] {
    ObjectRef object = MakeBitmap(1, 1, RGB(0, 0, 0));
    object->stock = true;
    AddObject(object);
    return object;
  }();
  return bitmap;
}

// A context over one bitmap. DeviceCaps and Bitmap read state.bitmap without a check, so it must
// be set before the context is handed out.
class RasterDc final : public DrawingContext {
 public:
  RasterDc(int dpi, bool page) : dpi_(dpi), page_(page) {}

  int DeviceCaps(int index) const override {
    const RasterBitmap& bitmap = *state.bitmap->bitmap;
    // 25.4 millimetres to the inch: 800 pixels at 96 dpi are 211.67, reported as 212. The
    // resolution must not be 0.
    const auto millimetres = [&](int pixels) { return static_cast<int>(std::lround(pixels * 25.4 / dpi_)); };
    switch (index) {
      case TECHNOLOGY: return DT_RASDISPLAY;
      case HORZRES: return bitmap.width;
      case VERTRES: return bitmap.height;
      case HORZSIZE: return millimetres(bitmap.width);
      case VERTSIZE: return millimetres(bitmap.height);
      case LOGPIXELSX:
      case LOGPIXELSY: return dpi_;
      case BITSPIXEL: return 32;
      case PLANES: return 1;
      case NUMCOLORS: return -1;
      case RASTERCAPS: return RC_BITBLT;
      // Only a page has a paper size. Its offsets fall to the default 0, so the printable area is
      // the whole page.
      case PHYSICALWIDTH: return page_ ? bitmap.width : 0;
      case PHYSICALHEIGHT: return page_ ? bitmap.height : 0;
      default: return 0;
    }
  }

  // Redirects drawing only. state.bitmap is left to the caller, and until it is set too, sizes and
  // pixel reads still describe the previous bitmap.
  bool SelectBitmap(const ObjectRef& bitmap) override {
    if (bitmap == nullptr || bitmap->bitmap == nullptr) return false;
    SetSurface(std::make_unique<RasterSurface>(bitmap->bitmap));
    return true;
  }

  const RasterBitmap& Bitmap() const { return *state.bitmap->bitmap; }

 private:
  int dpi_;
  bool page_;
};

HDC AddRasterDc(int dpi, bool page, ObjectRef bitmap) {
  auto dc = std::make_unique<RasterDc>(dpi, page);
  // Has to come before the next line, whose move leaves the parameter empty.
  dc->SelectBitmap(bitmap);
  dc->state.bitmap = std::move(bitmap);
  return AddDeviceContext(std::move(dc));
}

// The cast gives null both for a missing context and for one of another kind, such as a printer's,
// so callers need a single test.
const RasterDc* FindRasterDc(HDC hdc) { return dynamic_cast<const RasterDc*>(FindContext(hdc)); }

}  // namespace

BITMAP DescribeBitmap(const GdiObject& object) {
  BITMAP description{};
  if (object.bitmap == nullptr) return description;
  description.bmWidth = object.bitmap->width;
  description.bmHeight = object.bitmap->height;
  // Cairo chooses the length of a row, so it is asked for rather than worked out from the width.
  description.bmWidthBytes = Cairo().cairo_image_surface_get_stride(object.bitmap->surface);
  description.bmPlanes = 1;
  description.bmBitsPixel = 32;
  return description;
}

HDC CreateRasterDc(int width, int height, int dpi) {
  if (!SizeAllowed(width, height) || dpi <= 0) return nullptr;
  ObjectRef bitmap = MakeBitmap(width, height, RGB(255, 255, 255));
  if (bitmap == nullptr) return nullptr;
  // The page belongs to its context alone: it is never a handle of its own.
  bitmap->stock = true;
  return AddRasterDc(dpi, true, std::move(bitmap));
}

bool SaveRasterPng(HDC hdc, const std::filesystem::path& file) {
  const RasterDc* dc = FindRasterDc(hdc);
  if (dc == nullptr || !dc->Bitmap().Ok()) return false;
  // Completes any drawing cairo still holds back before the pixels are read.
  Cairo().cairo_surface_flush(dc->Bitmap().surface);
  return Cairo().cairo_surface_write_to_png(dc->Bitmap().surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<unsigned char> RasterPngBytes(HDC hdc) {
  std::vector<unsigned char> bytes;
  const RasterDc* dc = FindRasterDc(hdc);
  if (dc == nullptr || !dc->Bitmap().Ok()) return bytes;
  cairo_surface_flush(dc->Bitmap().surface);
  // Captures nothing, so that it can serve as cairo's C callback; the vector travels through the
  // closure pointer instead.
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  // A failure part way leaves some bytes behind, so they are cleared: an empty result means there
  // is no picture.
  if (cairo_surface_write_to_png_stream(dc->Bitmap().surface, append, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

bool DrawRaster(HDC target, int x, int y, HDC source, const RECT& clip) {
  const RasterDc* to = FindRasterDc(target);
  const RasterDc* from = FindRasterDc(source);
  if (to == nullptr || from == nullptr || !to->Bitmap().Ok() || !from->Bitmap().Ok()) return false;
  cairo_surface_flush(from->Bitmap().surface);
  cairo_t* cr = cairo_create(to->Bitmap().surface);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // The source's top-left corner lands on (x, y) of the target, while the clip is in target
  // pixels: with (10, 5), target pixel (20, 30) shows source pixel (10, 25). Beyond the source's
  // edges nothing is painted.
  cairo_set_source_surface(cr, from->Bitmap().surface, x, y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(to->Bitmap().surface);
  return true;
}

}  // namespace qvx::gdi

using namespace qvx::gdi;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  const int dpi = hdc != nullptr && FindContext(hdc) != nullptr ? GetDeviceCaps(hdc, LOGPIXELSY) : kScreenDpi;
  // One resolution serves both axes. A context that reports none gets the default, since
  // DeviceCaps divides by it.
  return AddRasterDc(dpi > 0 ? dpi : kScreenDpi, false, DefaultBitmap());
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC /*hdc*/, int cx, int cy) {
  // A width or height of 0 is refused as well, with the same error as one that is too large.
  if (!SizeAllowed(cx, cy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ObjectRef bitmap = MakeBitmap(cx, cy, RGB(0, 0, 0));
  if (bitmap == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  const RasterDc* dc = FindRasterDc(hdc);
  return dc == nullptr ? CLR_INVALID : dc->Bitmap().Pixel(x, y);
}

}  // extern "C"
