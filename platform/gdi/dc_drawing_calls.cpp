// The published calls that read and change a device context's drawing state: selected objects,
// colours and modes, clipping, and the SaveDC levels.
#include <wingdi.h>
#include <winbase.h>
#include <winerror.h>

#include "gdi/drawing_paint.h"

using namespace qvx::gdi;

namespace {

// Stores the new value and returns the old one, or returns failure when the handle gives no
// context. Field is deduced from the member pointer while callers name Value, so the stored type
// may differ from the published one.
template <typename Value, typename Field>
Value Exchange(HDC hdc, Field DrawingState::*field, Value value, Value failure) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return failure;
  const Value previous = context->state.*field;
  context->state.*field = value;
  return previous;
}

template <typename Value, typename Field>
Value Read(HDC hdc, Field DrawingState::*field, Value failure) {
  DrawingContext* context = ContextOrError(hdc);
  return context == nullptr ? failure : static_cast<Value>(context->state.*field);
}

}  // namespace

extern "C" {

// The mask clears the top byte, so 0x02FF0000 is stored as 0x00FF0000. A colour set this way
// therefore cannot be mistaken for CLR_INVALID, which has all bits set.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return Exchange<COLORREF>(hdc, &DrawingState::textColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF WINAPI GetTextColor(HDC hdc) { return Read<COLORREF>(hdc, &DrawingState::textColor, CLR_INVALID); }
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return Exchange<COLORREF>(hdc, &DrawingState::bkColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF WINAPI GetBkColor(HDC hdc) { return Read<COLORREF>(hdc, &DrawingState::bkColor, CLR_INVALID); }
COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color) {
  return Exchange<COLORREF>(hdc, &DrawingState::dcPenColor, color & 0x00FFFFFF, CLR_INVALID);
}
COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color) {
  return Exchange<COLORREF>(hdc, &DrawingState::dcBrushColor, color & 0x00FFFFFF, CLR_INVALID);
}

// The mode is checked before the handle, so a bad mode is reported even for a bad handle. Both
// valid modes are nonzero, which leaves 0 free to mean failure.
int WINAPI SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange<int>(hdc, &DrawingState::bkMode, mode, 0);
}
int WINAPI GetBkMode(HDC hdc) { return Read<int>(hdc, &DrawingState::bkMode, 0); }

// The flags are stored unchecked. Failure is GDI_ERROR because 0 is a valid alignment, left and
// top.
UINT WINAPI SetTextAlign(HDC hdc, UINT align) { return Exchange<UINT>(hdc, &DrawingState::textAlign, align, GDI_ERROR); }
UINT WINAPI GetTextAlign(HDC hdc) { return Read<UINT>(hdc, &DrawingState::textAlign, GDI_ERROR); }

int WINAPI SetGraphicsMode(HDC hdc, int iMode) {
  if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange<int>(hdc, &DrawingState::graphicsMode, iMode, 0);
}
int WINAPI GetGraphicsMode(HDC hdc) { return Read<int>(hdc, &DrawingState::graphicsMode, 0); }

int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Exchange<int>(hdc, &DrawingState::polyFillMode, mode, 0);
}

// The object's type picks the slot it replaces, and the handle of the object that was there is
// returned so that the caller can select it back. The state holds a reference to the object, not
// just its handle.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  DrawingContext* context = ContextOrError(hdc);
  ObjectRef object = FindObject(h);
  if (context == nullptr || object == nullptr) {
    // Set only when the context was found, so that this does not overwrite the error of a failed
    // context lookup.
    if (context != nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DrawingState& state = context->state;
  ObjectRef* slot = nullptr;
  switch (object->type) {
    case OBJ_FONT: slot = &state.font; break;
    case OBJ_PEN: slot = &state.pen; break;
    case OBJ_BRUSH: slot = &state.brush; break;
    case OBJ_REGION:
      // A region is copied in as the clip region; the answer is the region's kind.
      state.clip = object->region;
      // This is a small number in a handle's clothing, not a previous object, so it must not be
      // selected back.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(object->region.Complexity()));
    case OBJ_BITMAP:
      // Asked before the slot is touched, so a context that refuses the bitmap keeps its state
      // unchanged.
      if (!context->SelectBitmap(object)) return nullptr;
      slot = &state.bitmap;
      break;
    default: return nullptr;
  }
  // Moving the old reference out first keeps that object alive until its handle has been read.
  ObjectRef previous = std::move(*slot);
  *slot = std::move(object);
  return HandleOf(previous.get());
}

// Regions are not answered here, as the clip is kept as a copy and has no handle; that type gives
// null like any unknown one.
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return nullptr;
  switch (type) {
    case OBJ_FONT: return HandleOf(context->state.font.get());
    case OBJ_PEN: return HandleOf(context->state.pen.get());
    case OBJ_BRUSH: return HandleOf(context->state.brush.get());
    case OBJ_BITMAP: return HandleOf(context->state.bitmap.get());
    default: return nullptr;
  }
}

// A null region removes the clip. Otherwise the region is copied, so later changes to the caller's
// region do not reach the context. On failure the old clip stays.
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return ERROR;
  if (hrgn == nullptr) {
    context->state.clip.reset();
    return SIMPLEREGION;
  }
  ObjectRef region = FindObject(hrgn, OBJ_REGION);
  if (region == nullptr) return ERROR;
  context->state.clip = region->region;
  return region->region.Complexity();
}

// Without a clip the box is the device's whole drawable area: HORZRES 4800 and VERTRES 6400 give
// {0, 0, 4800, 6400}.
int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || lprect == nullptr) return ERROR;
  if (context->state.clip) {
    *lprect = context->state.clip->Box();
    return context->state.clip->Complexity();
  }
  *lprect = {0, 0, context->DeviceCaps(HORZRES), context->DeviceCaps(VERTRES)};
  return SIMPLEREGION;
}

// Levels count from 1, so the first save returns 1 and 0 can mean failure. Only the DrawingState
// is copied; the path bracket and the surface are not saved.
int WINAPI SaveDC(HDC hdc) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return 0;
  context->saved.push_back(context->state);
  return static_cast<int>(context->saved.size());
}

// nSavedDC > 0 names a level SaveDC returned; < 0 counts back from the newest.
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return FALSE;
  const int levels = static_cast<int>(context->saved.size());
  // With three levels saved, -1 gives 3 + 1 - 1 = 3, the newest, and -3 gives 1. -4 gives 0, which
  // the next test rejects.
  const int level = nSavedDC < 0 ? levels + 1 + nSavedDC : nSavedDC;
  if (nSavedDC == 0 || level < 1 || level > levels) return FALSE;
  DrawingState restored = std::move(context->saved[level - 1]);
  // Drops the restored level and all newer ones: going back to level 2 of 3 leaves one. The state
  // must be moved out before this.
  context->saved.resize(level - 1);
  // A memory context's bitmap goes back through the context, which draws into it.
  if (restored.bitmap != context->state.bitmap && restored.bitmap != nullptr) context->SelectBitmap(restored.bitmap);
  // Comes last because the bitmap comparison above needs the state still in force.
  context->state = std::move(restored);
  return TRUE;
}

}  // extern "C"
