// Drawing objects behind HGDIOBJ handles: fonts, pens, brushes, regions and bitmaps. A device
// context holds a reference to each object selected into it, which is how DeleteObject knows
// that an object is still selected somewhere.
#pragma once

#include <wingdi.h>

#include <memory>

#include "gdi/region.h"

namespace qvx::gdi {

struct RasterBitmap;

struct GdiObject {
  DWORD type = 0;  // OBJ_FONT, OBJ_PEN, OBJ_BRUSH, OBJ_REGION, OBJ_BITMAP
  HGDIOBJ handle = nullptr;  // set when the object enters the handle space
  bool stock = false;
  // DC_PEN and DC_BRUSH take their colour from the device context they are selected into.
  bool dcColor = false;
  LOGFONTW font{};
  LOGPEN pen{};
  LOGBRUSH brush{};
  Region region;
  std::shared_ptr<RasterBitmap> bitmap;
};

using ObjectRef = std::shared_ptr<GdiObject>;

HGDIOBJ AddObject(ObjectRef object);
// Null for a handle that names no object.
ObjectRef FindObject(HGDIOBJ handle);
ObjectRef FindObject(HGDIOBJ handle, DWORD type);
// The object's handle; null for null or an object never given one.
HGDIOBJ HandleOf(const GdiObject* object);
ObjectRef StockObject(int index);

}  // namespace qvx::gdi

namespace qvx::gdi {
// GetObjectW's answer for a bitmap object.
BITMAP DescribeBitmap(const GdiObject& bitmap);
}  // namespace qvx::gdi
