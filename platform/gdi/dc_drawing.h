// How a kind of device context plugs into the drawing calls.
//
// Every device context is an object derived from DrawingContext, registered under its HDC in the
// handle space through dc_handles.h (AddDeviceContext, or ReserveDc and BindDc for a context that
// needs its handle while it is built). The drawing calls (objects, colours, text, paths, lines,
// clipping, SaveDC) find it with FindContext and work on its DrawingState, sending what they draw
// to its DrawingSurface. DeleteDC destroys the object; GetDeviceCaps asks its DeviceCaps.
//
// A printer device context:
//   class PrinterDc : public qvx::gdi::DrawingContext {
//     int DeviceCaps(int index) const override;  // LOGPIXELSX/Y, PHYSICAL*, HORZRES, ...
//   };
//   - at creation: SetSurface(std::make_unique<PsDrawingSurface>(sink, geometry)), where sink is a
//     PageSink writing into the job at the current point (ps_draw.h) and geometry gives the page in
//     the device units DeviceCaps reports;
//   - after the page has begun (StartPage), PsDrawingSurface::BeginPage(first page of the job?)
//     sets up the page's coordinates: device units, y down, origin at the printable area's
//     corner; the job's first page also carries the drawing procedures;
//   - after writing anything else into the page (passthrough escapes), ForgetState(), so the
//     surface sets its colour and font again before it next draws.
// An information context is the same object without a surface: it measures, it draws nothing.
#pragma once

#include <wingdi.h>

#include <memory>
#include <vector>

#include "gdi/drawing_state.h"
#include "gdi/drawing_surface.h"
#include "gdi/font_instance.h"

namespace qvx::gdi {

class DrawingContext {
 public:
  DrawingContext() = default;
  virtual ~DrawingContext();
  DrawingContext(const DrawingContext&) = delete;
  DrawingContext& operator=(const DrawingContext&) = delete;

  // GetDeviceCaps for this context.
  virtual int DeviceCaps(int index) const = 0;
  // SelectObject of a bitmap: memory contexts take it (and draw into it from then on); other
  // kinds refuse.
  virtual bool SelectBitmap(const ObjectRef& bitmap);

  // Null while nothing can be drawn (an information context).
  DrawingSurface* Surface() const { return surface_.get(); }
  void SetSurface(std::unique_ptr<DrawingSurface> surface) { surface_ = std::move(surface); }

  // The selected font at this device's resolution; null when no face can be opened.
  std::shared_ptr<const FontInstance> Font();

  DrawingState state;
  std::vector<DrawingState> saved;  // SaveDC levels, oldest first
  PathBracket path;

 private:
  std::unique_ptr<DrawingSurface> surface_;
  std::weak_ptr<GdiObject> resolvedFor_;
  std::shared_ptr<const FontInstance> resolved_;
};

HDC AddDeviceContext(std::unique_ptr<DrawingContext> context);

}  // namespace qvx::gdi
