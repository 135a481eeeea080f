// The drawing attributes of a device context: selected objects, colours, modes, the current
// position and the clip region. SaveDC keeps copies of it.
#pragma once

#include <wingdi.h>

#include <optional>

#include "gdi/gdi_object.h"
#include "gdi/path.h"
#include "gdi/region.h"

namespace qvx::gdi {

struct DrawingState {
  DrawingState();

  ObjectRef font;
  ObjectRef pen;
  ObjectRef brush;
  ObjectRef bitmap;  // memory contexts only
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int graphicsMode = GM_COMPATIBLE;
  int polyFillMode = ALTERNATE;
  POINT position{0, 0};
  std::optional<Region> clip;  // none: the whole device
};

// A path bracket: BeginPath opens it, EndPath closes it, and the path calls use it up.
struct PathBracket {
  enum class Phase { kNone, kOpen, kClosed };
  Phase phase = Phase::kNone;
  Path path;
};

}  // namespace qvx::gdi
