// The Watermark page of the document sheet (template 106): which stored watermarks print on which
// pages (none, all pages, first and other pages, odd and even pages), under or over the page, and
// the way to the dialogs that add, edit and remove stored watermarks.
#pragma once

#include <windef.h>

namespace panelkit {

INT_PTR CALLBACK WatermarkPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace panelkit
