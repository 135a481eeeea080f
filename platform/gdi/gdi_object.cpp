/*
 * Keeps drawing objects behind handles and serves the calls that create, look up, describe and
 * delete them. A creating call fills a GdiObject and passes it to AddObject, which ties it to a
 * handle value in kObjects. Calls that take a handle look it up there and hold a shared reference
 * while they work. Deletion depends on that reference count, so a reference still held elsewhere
 * makes it fail. Stock objects are built together on first use and are exempt from deletion.
 */
#include "gdi/gdi_object.h"

#include <winbase.h>
#include <winerror.h>

#include <array>
#include <cstring>

#include "base/handle_table.h"

namespace qvx::gdi {
namespace {

constexpr base::HandleTable<GdiObject> kObjects(base::HandleKind::kGdiObject);

// Gives null for an index with no object behind it, such as DEFAULT_PALETTE, so callers must check
// the entry and not just the range.
ObjectRef MakeStock(int index) {
  auto object = std::make_shared<GdiObject>();
  object->stock = true;
  auto brush = [&](UINT style, COLORREF color) {
    object->type = OBJ_BRUSH;
    object->brush = {style, color, 0};
  };
  auto pen = [&](UINT style, COLORREF color) {
    object->type = OBJ_PEN;
    object->pen = {style, {0, 0}, color};
  };
  auto font = [&](LONG height, LONG weight, const char16_t* face) {
    object->type = OBJ_FONT;
    object->font.lfHeight = height;
    object->font.lfWeight = weight;
    object->font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Copies the characters without their zero; the zero-initialized lfFaceName supplies it, so a
    // name must be shorter than LF_FACESIZE.
    std::char_traits<char16_t>::copy(object->font.lfFaceName, face, std::char_traits<char16_t>::length(face));
  };
  switch (index) {
    case WHITE_BRUSH: brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: brush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: brush(BS_NULL, 0); break;
    case DC_BRUSH: brush(BS_SOLID, RGB(255, 255, 255)); object->dcColor = true; break;
    case WHITE_PEN: pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: pen(PS_NULL, 0); break;
    case DC_PEN: pen(PS_SOLID, RGB(0, 0, 0)); object->dcColor = true; break;
    case SYSTEM_FONT: font(16, FW_BOLD, u"Arial"); break;
    case DEVICE_DEFAULT_FONT: font(16, FW_NORMAL, u"Arial"); break;
    case ANSI_VAR_FONT: font(13, FW_NORMAL, u"Arial"); break;
    // A negative height sets the em to 11 units, while the positive heights of the other stock
    // fonts are cell heights, ascent plus descent.
    case DEFAULT_GUI_FONT: font(-11, FW_NORMAL, u"Arial"); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      font(16, FW_NORMAL, u"Courier New");
      // Must follow font(), which sets the variable pitch and swiss family that this replaces.
      object->font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      break;
    default: return nullptr;
  }
  return object;
}

// DC_PEN is the highest index MakeStock handles; a stock object with a higher index would need
// this bound raised, or the range checks would reject it.
constexpr int kStockCount = DC_PEN + 1;

// Stock objects stay in the handle space for the whole process.
struct StockObjects {
  std::array<ObjectRef, kStockCount> objects;
  // Runs while the static in Stock() is being initialized, so nothing called from here may call
  // Stock() again. Gaps in the numbering stay null and get no handle.
  StockObjects() {
    for (int i = 0; i < kStockCount; ++i) {
      objects[i] = MakeStock(i);
      if (objects[i] != nullptr) AddObject(objects[i]);
    }
  }
};

// The static is built by the first call, once even if several threads arrive together. Until then
// no stock handle exists.
StockObjects& Stock() {
  static StockObjects stock;
  return stock;
}

uintptr_t Key(HGDIOBJ handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

// The handle is stored in the object before Bind, because Bind makes the object findable and the
// move gives up this function's reference.
HGDIOBJ AddObject(ObjectRef object) {
  const uintptr_t value = kObjects.Reserve();
  object->handle = reinterpret_cast<HGDIOBJ>(value);
  kObjects.Bind(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

ObjectRef StockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return Stock().objects[index];
}

// The result counts as a further reference to the object, so RemoveObject refuses the handle for
// as long as the caller keeps it.
ObjectRef FindObject(HGDIOBJ handle) {
  return kObjects.Find(Key(handle));
}

// A live handle of another type gives null, just as an unknown handle does, so callers need a
// single check.
ObjectRef FindObject(HGDIOBJ handle, DWORD type) {
  ObjectRef object = FindObject(handle);
  return object != nullptr && object->type == type ? object : nullptr;
}

HGDIOBJ HandleOf(const GdiObject* object) { return object == nullptr ? nullptr : object->handle; }

// Deleting is refused for objects still selected into a device context (a context holds a
// reference besides the table's).
bool RemoveObject(HGDIOBJ handle) { return kObjects.RemoveUnshared(Key(handle)) != nullptr; }

}  // namespace qvx::gdi

using namespace qvx::gdi;

extern "C" {

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  // The accepted styles are the consecutive values from PS_SOLID to PS_NULL; PS_INSIDEFRAME lies
  // above them and is refused.
  if (iStyle < PS_SOLID || iStyle > PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_PEN;
  object->pen = {static_cast<UINT>(iStyle), {cWidth < 0 ? 0 : cWidth, 0}, color};
  return static_cast<HPEN>(AddObject(std::move(object)));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BRUSH;
  // Only the low three bytes carry the colour, so 0x02FF0000 is stored as 0x00FF0000.
  object->brush = {BS_SOLID, color & 0x00FFFFFF, 0};
  return static_cast<HBRUSH>(AddObject(std::move(object)));
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (lplf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_FONT;
  // The object has its own copy, so the caller may change or free its structure after the call.
  object->font = *lplf;
  // The face name is kept terminated whatever the caller passed.
  object->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(std::move(object)));
}

HGDIOBJ WINAPI GetStockObject(int i) {
  // The range test comes first, as it guards the array index, and the null test covers the gaps in
  // the stock numbering.
  if (i < 0 || i >= kStockCount || Stock().objects[i] == nullptr) return nullptr;
  return Stock().objects[i]->handle;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  ObjectRef object = FindObject(ho);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->stock) return TRUE;  // stock objects live for the whole process
  // This function's own reference has to go before RemoveObject, which removes only unshared
  // objects; kept, it would make every deletion fail.
  object.reset();
  return RemoveObject(ho) ? TRUE : FALSE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  ObjectRef object = FindObject(h);
  return object == nullptr ? 0 : object->type;
}

// Returns the bytes written, or the size needed when pv is null. Regions and unknown handles give
// 0.
int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  ObjectRef object = FindObject(h);
  if (object == nullptr) return 0;
  const void* data = nullptr;
  int size = 0;
  // Declared outside the switch because data may point to it until the memcpy below.
  BITMAP bitmap{};
  switch (object->type) {
    case OBJ_FONT: data = &object->font; size = sizeof(LOGFONTW); break;
    case OBJ_PEN: data = &object->pen; size = sizeof(LOGPEN); break;
    case OBJ_BRUSH: data = &object->brush; size = sizeof(LOGBRUSH); break;
    case OBJ_BITMAP:
      bitmap = DescribeBitmap(*object);
      data = &bitmap;
      size = sizeof(BITMAP);
      break;
    default: return 0;
  }
  if (pv == nullptr) return size;
  // A short buffer gets the leading bytes only: c = 4 copies 4. Zero or negative c copies nothing
  // and returns 0.
  const int copied = c < size ? c : size;
  if (copied <= 0) return 0;
  std::memcpy(pv, data, copied);
  return copied;
}

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_REGION;
  object->region = Region(RECT{x1, y1, x2, y2});
  return static_cast<HRGN>(AddObject(std::move(object)));
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  ObjectRef destination = FindObject(hrgnDst, OBJ_REGION);
  ObjectRef first = FindObject(hrgnSrc1, OBJ_REGION);
  // RGN_COPY ignores hrgnSrc2; using the first region in its place lets a null second handle pass
  // the check below.
  ObjectRef second = iMode == RGN_COPY ? first : FindObject(hrgnSrc2, OBJ_REGION);
  if (destination == nullptr || first == nullptr || second == nullptr || iMode < RGN_AND || iMode > RGN_COPY)
    return ERROR;
  // The combination is worked out before the assignment, so the destination may also be one of the
  // sources.
  destination->region = iMode == RGN_COPY ? first->region : Region::Combine(first->region, second->region, iMode);
  return destination->region.Complexity();
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  ObjectRef region = FindObject(hrgn, OBJ_REGION);
  if (region == nullptr || lprc == nullptr) return ERROR;
  *lprc = region->region.Box();
  return region->region.Complexity();
}

}  // extern "C"
