/*
 * Supplies the parts that kinds of device context share: refusing bitmaps by default, caching the
 * resolved font, and registering a finished context under a new handle.
 */
#include "gdi/dc_drawing.h"

#include "gdi/dc_handles.h"

namespace qvx::gdi {

DrawingContext::~DrawingContext() = default;

bool DrawingContext::SelectBitmap(const ObjectRef& /*bitmap*/) { return false; }

// Resolves again only when the selected font object has changed. The weak pointer does not keep a
// replaced font alive, and a failed resolve is tried again on the next call.
std::shared_ptr<const FontInstance> DrawingContext::Font() {
  if (resolved_ == nullptr || resolvedFor_.lock() != state.font) {
    resolved_ = state.font == nullptr ? nullptr : ResolveFont(state.font->font, DeviceCaps(LOGPIXELSY));
    resolvedFor_ = state.font;
  }
  return resolved_;
}

HDC AddDeviceContext(std::unique_ptr<DrawingContext> context) {
  const HDC hdc = ReserveDc();
  BindDc(hdc, std::move(context));
  return hdc;
}

}  // namespace qvx::gdi
