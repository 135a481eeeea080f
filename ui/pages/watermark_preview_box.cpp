/*
 * Subclasses a dialog control so that WM_PAINT asks the dialog's source function for a record and
 * draws it, while other messages go on to the control's former procedure. The PreviewBox made on
 * attaching hangs from the control's GWLP_USERDATA and is freed at WM_NCDESTROY.
 */
#include "watermark_preview_box.h"

#include <winuser.h>

#include <new>

#include "watermark_drawing.h"

namespace panelkit {

namespace {

struct PreviewBox {
  WNDPROC previous;
  HANDLE printer;
  PreviewSource source;
};

PreviewBox* BoxOf(HWND control) { return reinterpret_cast<PreviewBox*>(GetWindowLongPtrW(control, GWLP_USERDATA)); }

LRESULT CALLBACK PreviewProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  PreviewBox* box = BoxOf(control);
  if (box == nullptr) return DefWindowProcW(control, message, wParam, lParam);
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(control, &paint);
    WatermarkSpec record{};
    if (dc != nullptr && box->source(GetParent(control), &record)) DrawWatermarkPreview(dc, control, &record, box->printer);
    EndPaint(control, &paint);
    return 0;
  }
  // Copied out because the box is deleted below, before the last message is passed on.
  const WNDPROC previous = box->previous;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete box;
  }
  return CallWindowProcW(previous, control, message, wParam, lParam);
}

}  // namespace

bool AttachWatermarkPreview(HWND dialog, int control, HANDLE printer, PreviewSource source) {
  const HWND window = GetDlgItem(dialog, control);
  // A control that already has a box is refused: a second attachment would record PreviewProc as
  // its own predecessor, and passing a message on would never end.
  if (window == nullptr || source == nullptr || BoxOf(window) != nullptr) return false;
  auto* box = new (std::nothrow) PreviewBox{nullptr, printer, source};
  if (box == nullptr) return false;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
  box->previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewProc)));
  InvalidateRect(window, nullptr, TRUE);
  return true;
}

void RedrawWatermarkPreview(HWND dialog, int control) {
  if (const HWND window = GetDlgItem(dialog, control)) InvalidateRect(window, nullptr, TRUE);
}

}  // namespace panelkit
