// What a window does with the messages its procedure leaves to the platform.
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "user/message_queue.h"
#include "user/window.h"

using namespace qvx::user;

namespace {

// Brush and colours of WM_CTLCOLOR*: edits and lists on the window colour, the rest on the face.
LRESULT ControlColour(UINT message, HDC dc) {
  // One choice serves both the text background and the brush, so the cells behind the text match
  // the filled area.
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace

extern "C" LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The shared pointer keeps the Window object alive until this call returns, even when WM_CLOSE
  // destroys the window on the way.
  const std::shared_ptr<Window> window = FindWindow(hWnd);
  if (window == nullptr) return 0;
  switch (Msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      {
        // The lock covers the assignment alone and is released before Changed runs.
        WindowGuard guard(WindowLock());
        window->text = text != nullptr ? text : u"";
      }
      Changed(hWnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      WindowGuard guard(WindowLock());
      // wParam counts the terminator too: for "Hello" and wParam 4, three characters and a zero
      // are written and 3 is returned. The zero check above keeps wParam - 1 from wrapping round.
      const size_t count = std::min<size_t>(window->text.size(), wParam - 1);
      std::copy_n(window->text.begin(), count, buffer);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      WindowGuard guard(WindowLock());
      return static_cast<LRESULT>(window->text.size());
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are the system's own, so they are masked off first:
      // 0xF063 still matches SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the update region. Without this empty pair the region would stay
      // invalid and WM_PAINT would keep coming.
      BeginPaint(hWnd, &paint);
      EndPaint(hWnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      // A null brush answers 0, meaning not erased. Values up to 31 are read as a colour index
      // plus one, so 6 selects index 5, COLOR_WINDOW.
      HBRUSH brush = window->windowClass->background;
      if (brush == nullptr) return 0;
      // A class brush may name a system colour as (COLOR_* + 1).
      if (reinterpret_cast<ULONG_PTR>(brush) <= 31) brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<ULONG_PTR>(brush)) - 1);
      RECT client{};
      GetClientRect(hWnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ControlColour(Msg, reinterpret_cast<HDC>(wParam));
    case WM_SETFONT: {
      {
        WindowGuard guard(WindowLock());
        window->font = reinterpret_cast<HFONT>(wParam);
      }
      // The low word of lParam is the caller's redraw flag; the font is stored either way.
      if (LOWORD(lParam) != 0) Changed(hWnd);
      return 0;
    }
    case WM_GETFONT: {
      WindowGuard guard(WindowLock());
      return reinterpret_cast<LRESULT>(window->font);
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      // Children pass these up until a window answers them.
      if ((window->style & WS_CHILD) != 0) return Send(window->parent, Msg, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}
