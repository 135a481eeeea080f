/*
 * Fills, outlines and writes text on a device context, and lets a control's parent take part in
 * the painting. The parent is asked by message, synchronously, for a background brush or to draw
 * an item itself; a system colour stands in when it gives no brush. Owner drawing leaves the
 * caller's context state as it was, and the same path paints a single entry into an off-screen
 * picture.
 */
#include "user/control_paint.h"

#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "gdi/raster_dc.h"
#include "user/message_queue.h"
#include "user/window_painting.h"

namespace qvx::user {

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Right and bottom are exclusive: for a rect of 0,0 to 10,5 the last column drawn is x = 9 and the
// last row y = 4.
void Outline(HDC dc, const RECT& rect, COLORREF colour) {
  FillColour(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillColour(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillColour(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillColour(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void Label(HDC dc, const std::u16string& text, RECT rect, UINT format, bool enabled) {
  if (text.empty()) return;
  const COLORREF old = GetTextColor(dc);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  SetTextColor(dc, old);
}

void PaintBackground(HWND control, HDC dc, UINT ctlColorMessage) {
  HBRUSH brush = nullptr;
  if (const HWND parent = GetParent(control))
    brush = reinterpret_cast<HBRUSH>(Send(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(control)));
  if (brush == nullptr)
    brush = GetSysColorBrush(ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                                                                                                         : COLOR_BTNFACE);
  RECT client{};
  GetClientRect(control, &client);
  FillRect(dc, &client, brush);
}

bool OwnerDraw(HWND control, HDC dc, UINT type, UINT item, UINT state, const RECT& rect, ULONG_PTR data) {
  const HWND parent = GetParent(control);
  if (parent == nullptr) return false;
  DRAWITEMSTRUCT draw{type, static_cast<UINT>(GetDlgCtrlID(control)), item, ODA_DRAWENTIRE, state, control, dc, rect,
                      data};
  if (!IsWindowEnabled(control)) draw.itemState |= ODS_DISABLED;
  // The parent may select its own font, pen or colours into dc; the save and restore pair keeps
  // them out of what is drawn next.
  SaveDC(dc);
  const bool drew = Send(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw)) != FALSE;
  RestoreDC(dc, -1);
  return drew;
}

std::vector<unsigned char> EntryPicture(HWND control, UINT type, UINT item, ULONG_PTR data, int width, int height) {
  // The raster is at least 1 by 1, while the item rectangle below keeps the size asked for.
  const HDC dc = gdi::CreateRasterDc(std::max(width, 1), std::max(height, 1), 96);
  if (dc == nullptr) return {};
  // The owner draws with the control's font selected, as it does on the control itself.
  SelectObject(dc, FontOf(control));
  // Drawn with no item state, so neither selected nor focused. The answer is not used: if the
  // parent draws nothing, the untouched raster is encoded.
  OwnerDraw(control, dc, type, item, 0, RECT{0, 0, width, height}, data);
  std::vector<unsigned char> png = gdi::RasterPngBytes(dc);
  DeleteDC(dc);
  return png;
}

}  // namespace qvx::user
