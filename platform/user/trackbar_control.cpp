// The trackbar class: a range, a position, ticks, line and page sizes, and the scroll messages
// its parent gets when a person moves it.
#include <commctrl.h>
#include <wingdi.h>

#include <algorithm>
#include <set>
#include <vector>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

struct TrackbarData : ControlData {
  int low = 0;
  int high = 100;
  int position = 0;
  int line = 1;
  int page = 20;
  int frequency = 1;
  // Only the ticks set with TBM_SETTIC, without the two ends. As a set it holds a value once and
  // in ascending order, which the index of TBM_GETTIC relies on.
  std::set<int> ticks;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Where ticks show: none with TBS_NOTICKS; otherwise at both ends, at those set with TBM_SETTIC
// and, with TBS_AUTOTICKS, at every TBM_SETTICFREQ-th value from the start of the range.
std::vector<int> TickPositions(const TrackbarData& data, DWORD style) {
  if ((style & TBS_NOTICKS) != 0) return {};
  // A copy, so the ends and automatic ticks added here never reach the stored set; a value that is
  // an end, a set tick and a step at once comes out once.
  std::set<int> ticks = data.ticks;
  ticks.insert(data.low);
  ticks.insert(data.high);
  if ((style & TBS_AUTOTICKS) != 0 && data.frequency > 0)
    // Stepped in 64 bits, so that a range that ends near the largest value still ends the loop.
    for (long long tick = data.low; tick <= data.high; tick += data.frequency) ticks.insert(static_cast<int>(tick));
  return {ticks.begin(), ticks.end()};
}

// Sends the parent WM_HSCROLL, or WM_VSCROLL with TBS_VERT, with the trackbar's handle in lParam.
// Only 16 bits of the position fit beside the code: 70000 arrives as 4464, while TBM_GETPOS still
// answers the full value.
void Tell(HWND hwnd, WORD code, int position) {
  const HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  const UINT scroll = (StyleOf(hwnd) & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
  Send(parent, scroll, MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(hwnd));
}

// Carries out a person's move and sends two messages, the given code and then TB_ENDTRACK. The
// position is stored first, so a parent that asks with TBM_GETPOS gets the new one. Both messages
// go out even when the clamp left the position where it was.
void Move(Window& window, int position, WORD code) {
  TrackbarData& data = DataOf<TrackbarData>(window);
  data.position = std::clamp(position, data.low, data.high);
  Changed(window.handle);
  Tell(window.handle, code, data.position);
  Tell(window.handle, TB_ENDTRACK, data.position);
}

void Paint(Window& window) {
  const HWND hwnd = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  PaintBackground(hwnd, dc, WM_CTLCOLORSTATIC);
  RECT client{};
  GetClientRect(hwnd, &client);
  const TrackbarData& data = DataOf<TrackbarData>(window);
  // At least 1, since a range whose ends are equal would otherwise divide by zero below; 64 bits
  // keep the difference of two far-apart ints from overflowing.
  const long long span = std::max<long long>(static_cast<long long>(data.high) - data.low, 1);
  const int left = 8;
  const int right = std::max<int>(client.right - 8, left + 1);
  const int middle = client.bottom / 2;
  FillColour(dc, RECT{left, middle - 2, right, middle + 2}, GetSysColor(COLOR_BTNSHADOW));
  for (int tick : TickPositions(data, StyleOf(hwnd))) {
    const int x = left + static_cast<int>((static_cast<long long>(tick) - data.low) * (right - left) / span);
    FillColour(dc, RECT{x, client.bottom - 5, x + 1, client.bottom - 1}, GetSysColor(COLOR_BTNSHADOW));
  }
  // Multiplied before dividing, so the fraction is not lost early: in a client area 216 wide the
  // channel runs from 8 to 208, and position 50 of 0 to 100 gives 8 + 50 * 200 / 100 = 108. The
  // thumb then covers 104 up to 113, nine pixels centred there.
  const int thumb = left + static_cast<int>((static_cast<long long>(data.position) - data.low) * (right - left) / span);
  FillColour(dc, RECT{thumb - 4, middle - 8, thumb + 5, middle + 8},
             IsWindowEnabled(hwnd) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW));
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  TrackbarData& data = DataOf<TrackbarData>(*window);
  // For the messages whose wParam is a redraw flag; the new value is stored whatever the flag
  // says.
  const auto redraw = [&] {
    if (wParam != FALSE) Changed(hwnd);
  };
  switch (message) {
    case TBM_GETPOS: return data.position;
    case TBM_GETRANGEMIN: return data.low;
    case TBM_GETRANGEMAX: return data.high;
    case TBM_SETPOS:
    case TBM_SETPOSNOTIFY:
      // std::clamp needs a lower bound that is not above the upper one, and TBM_SETRANGEMIN or
      // TBM_SETRANGEMAX can leave low above high; the position then becomes low.
      data.position = std::clamp(static_cast<int>(lParam), data.low, std::max(data.low, data.high));
      Changed(hwnd);
      if (message == TBM_SETPOSNOTIFY) Tell(hwnd, TB_THUMBPOSITION, data.position);
      return 0;
    case TBM_SETRANGE:
      // Both ends arrive as signed 16-bit halves, and the casts to short restore negative values:
      // 0xFFF6 becomes -10. Wider ranges need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      data.low = static_cast<short>(LOWORD(lParam));
      data.high = static_cast<short>(HIWORD(lParam));
      data.position = std::clamp(data.position, data.low, std::max(data.low, data.high));
      redraw();
      return 0;
    case TBM_SETRANGEMIN:
      data.low = static_cast<int>(lParam);
      data.position = std::max(data.position, data.low);
      redraw();
      return 0;
    case TBM_SETRANGEMAX:
      data.high = static_cast<int>(lParam);
      data.position = std::min(data.position, data.high);
      redraw();
      return 0;
    case TBM_SETTICFREQ:
      data.frequency = static_cast<int>(wParam);
      Changed(hwnd);
      return 0;
    case TBM_SETTIC:
      if (static_cast<int>(lParam) < data.low || static_cast<int>(lParam) > data.high) return FALSE;
      data.ticks.insert(static_cast<int>(lParam));
      Changed(hwnd);
      return TRUE;
    case TBM_CLEARTICS:
      data.ticks.clear();
      redraw();
      return 0;
    case TBM_GETNUMTICS: {
      // Counted as the platform counts them: the span over the frequency, plus both ends.
      const DWORD style = StyleOf(hwnd);
      if ((style & TBS_NOTICKS) != 0) return 0;
      // For 0 to 100 at a frequency of 30 this gives 3 + 2 = 5, matching the ticks at 0, 30, 60,
      // 90 and 100.
      if ((style & TBS_AUTOTICKS) != 0 && data.frequency > 0)
        return static_cast<LRESULT>((static_cast<long long>(data.high) - data.low) / data.frequency + 2);
      return static_cast<LRESULT>(data.ticks.size()) + 2;
    }
    case TBM_GETTIC: {
      const auto index = static_cast<size_t>(wParam);
      // Counts from 0 through the ticks set with TBM_SETTIC alone, so the ends and automatic ticks
      // have no index here.
      if (index >= data.ticks.size()) return -1;
      return *std::next(data.ticks.begin(), static_cast<long>(index));
    }
    case TBM_SETPAGESIZE: {
      const int previous = data.page;
      data.page = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETPAGESIZE: return data.page;
    case TBM_SETLINESIZE: {
      const int previous = data.line;
      data.line = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETLINESIZE: return data.line;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: Move(*window, data.position - data.line, TB_LINEUP); break;
        case VK_RIGHT:
        case VK_DOWN: Move(*window, data.position + data.line, TB_LINEDOWN); break;
        case VK_PRIOR: Move(*window, data.position - data.page, TB_PAGEUP); break;
        case VK_NEXT: Move(*window, data.position + data.page, TB_PAGEDOWN); break;
        case VK_HOME: Move(*window, data.low, TB_TOP); break;
        case VK_END: Move(*window, data.high, TB_BOTTOM); break;
        default: break;
      }
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Changed(hwnd);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterTrackbarClass() { RegisterPredefinedClass(TRACKBAR_CLASSW, TrackbarProc, 0, 0); }

void TrackbarRange(HWND hwnd, int* low, int* high, int* position) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  const TrackbarData& data = DataOf<TrackbarData>(*window);
  *low = data.low;
  *high = data.high;
  *position = data.position;
}

std::vector<int> TrackbarTicks(HWND hwnd) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return {};
  return TickPositions(DataOf<TrackbarData>(*window), StyleOf(hwnd));
}

// Acts as a drag and release of the thumb: the parent gets TB_THUMBTRACK, then TB_THUMBPOSITION
// and TB_ENDTRACK from Move. The target is kept in a local, so a parent that sets another position
// during TB_THUMBTRACK is overruled by Move, which clamps the target again to the range then in
// force.
void ChooseTrackbarPosition(HWND hwnd, int position) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  TrackbarData& data = DataOf<TrackbarData>(*window);
  const int target = std::clamp(position, data.low, data.high);
  data.position = target;
  Tell(hwnd, TB_THUMBTRACK, target);
  Move(*window, target, TB_THUMBPOSITION);
}

}  // namespace qvx::user
