// The tab control class: titled tabs, the current one, and TCN_SELCHANGING (which the parent may
// refuse) and TCN_SELCHANGE when a person picks another. With TCS_MULTILINE, tabs that do not fit
// the control's width wrap onto further rows above the display area.
#include <commctrl.h>
#include <wingdi.h>

#include <algorithm>
#include <vector>

#include "user/control_paint.h"
#include "user/controls.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

namespace {

// Keeps a tab control's titles and selection, lays the tabs out in rows, and turns messages,
// clicks and arrow keys into changes. The layout is not stored: TabPlaces works it out again for
// painting, hit testing and size queries, so these agree. Clicks and arrow keys go through
// ChooseTab, which asks the parent first, while TCM_SETCURSEL changes the selection without
// notifying it.
struct Tab {
  std::u16string text;
  LPARAM data = 0;
};

struct TabData : ControlData {
  std::vector<Tab> tabs;
  // Index into tabs, or -1 exactly when there are no tabs.
  int current = -1;
};

// An estimate from the count of UTF-16 units, not a font measurement, so layout needs no device
// context: a title of 7 units gives 7 * 7 + 16 = 65 pixels.
int TabWidth(const Tab& tab) { return static_cast<int>(tab.text.size()) * 7 + 16; }

// Each tab's place: rows from the top, a tab moving to the next row when the current one is full
// (a single-line control keeps one row however wide it gets).
std::vector<RECT> TabPlaces(HWND hwnd, const TabData& data) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool multiline = (GetWindowLongPtrW(hwnd, GWL_STYLE) & TCS_MULTILINE) != 0;
  std::vector<RECT> places;
  int x = 2;
  int row = 0;
  for (const Tab& tab : data.tabs) {
    const int width = TabWidth(tab);
    // With a client width of 200 and tabs 65 wide, three end at 197, within the limit of 198; the
    // fourth would end at 262 and starts row 1. The x > 2 test keeps a tab wider than the control
    // from leaving an empty row before it.
    if (multiline && x > 2 && x + width > client.right - 2) {
      x = 2;
      ++row;
    }
    places.push_back(RECT{x, row * kTabRowHeight, x + width, (row + 1) * kTabRowHeight});
    x += width;
  }
  return places;
}

// Rows never decrease along the list, so the last tab's bottom edge gives the count. An empty
// control still counts one row, which keeps the strip's height when the last tab goes.
int RowCount(const std::vector<RECT>& places) {
  return places.empty() ? 1 : static_cast<int>(places.back().bottom / kTabRowHeight);
}

void Paint(Window& window) {
  const HWND hwnd = window.handle;
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  PaintBackground(hwnd, dc, WM_CTLCOLORDLG);
  RECT client{};
  GetClientRect(hwnd, &client);
  const TabData& data = DataOf<TabData>(window);
  const std::vector<RECT> places = TabPlaces(hwnd, data);
  // The frame starts one pixel above the strip's end, so its top edge falls on the bottom outline
  // of the last row.
  Outline(dc, RECT{0, RowCount(places) * kTabRowHeight - 1, client.right, client.bottom}, GetSysColor(COLOR_BTNSHADOW));
  for (size_t i = 0; i < data.tabs.size(); ++i) {
    const bool current = static_cast<int>(i) == data.current;
    RECT tab = places[i];
    // Tabs that are not current start 2 pixels lower, so the current one stands taller. Only the
    // drawn copy changes; the area that takes clicks keeps its full height.
    if (!current) tab.top += 2;
    FillColour(dc, tab, current ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    Outline(dc, tab, GetSysColor(COLOR_BTNSHADOW));
    Label(dc, data.tabs[i].text, tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE, IsWindowEnabled(hwnd) != FALSE);
  }
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Holding the shared pointer keeps the Window object alive for the whole message, even while the
  // parent is being notified.
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return 0;
  TabData& data = DataOf<TabData>(*window);
  const auto index = static_cast<int>(wParam);
  const auto valid = [&](int i) { return i >= 0 && i < static_cast<int>(data.tabs.size()); };
  switch (message) {
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (item == nullptr || index < 0) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr) tab.text = item->pszText;
      if ((item->mask & TCIF_PARAM) != 0) tab.data = item->lParam;
      // An index past the end appends: with 3 tabs, index 10 inserts at 3, and 3 is returned.
      const int at = std::min(index, static_cast<int>(data.tabs.size()));
      data.tabs.insert(data.tabs.begin() + at, tab);
      // The first tab becomes current. Later, inserting at or before the current tab moves its
      // index along so that the same tab stays selected: with current 1, an insert at 0 makes it
      // 2.
      if (data.current < 0) data.current = 0;
      else if (data.current >= at && data.tabs.size() > 1) ++data.current;
      Changed(hwnd);
      return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (item == nullptr || !valid(index)) return FALSE;
      Tab& tab = data.tabs[static_cast<size_t>(index)];
      if (message == TCM_SETITEMW) {
        // A null text with TCIF_TEXT set clears the title, whereas leaving the flag out keeps it.
        if ((item->mask & TCIF_TEXT) != 0) tab.text = item->pszText != nullptr ? item->pszText : u"";
        if ((item->mask & TCIF_PARAM) != 0) tab.data = item->lParam;
        Changed(hwnd);
      } else {
        if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
          // One place is kept for the terminator: with cchTextMax 5, a title of 10 units is cut to
          // 4 and the zero goes at index 4.
          const size_t count = std::min<size_t>(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
          std::copy_n(tab.text.begin(), count, item->pszText);
          item->pszText[count] = 0;
        }
        if ((item->mask & TCIF_PARAM) != 0) item->lParam = tab.data;
      }
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (!valid(index)) return FALSE;
      data.tabs.erase(data.tabs.begin() + index);
      if (data.current >= static_cast<int>(data.tabs.size())) data.current = static_cast<int>(data.tabs.size()) - 1;
      Changed(hwnd);
      return TRUE;
    case TCM_DELETEALLITEMS:
      data.tabs.clear();
      data.current = -1;
      Changed(hwnd);
      return TRUE;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(data.tabs.size());
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
      return data.current;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
      // A refused index returns -1. A successful call cannot, because a control with tabs has a
      // current one.
      if (!valid(index)) return -1;
      const int previous = data.current;
      data.current = index;
      Changed(hwnd);
      return previous;
    }
    case TCM_GETROWCOUNT:
      return RowCount(TabPlaces(hwnd, data));
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr || !valid(index)) return FALSE;
      *rect = TabPlaces(hwnd, data)[static_cast<size_t>(index)];
      return TRUE;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return 0;
      const int strip = RowCount(TabPlaces(hwnd, data)) * kTabRowHeight;
      // TRUE turns a display area into the whole control's rectangle, and FALSE does the reverse.
      // Both use the present row count, so the two undo each other only while the layout stays the
      // same.
      if (wParam != FALSE) {
        rect->top -= strip;
        InflateRect(rect, 2, 2);
      } else {
        rect->top += strip;
        InflateRect(rect, -2, -2);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      // The arrows stop at the first and last tabs instead of wrapping round.
      if (wParam == VK_LEFT && data.current > 0) ChooseTab(hwnd, data.current - 1);
      if (wParam == VK_RIGHT && valid(data.current + 1)) ChooseTab(hwnd, data.current + 1);
      return 0;
    case WM_LBUTTONDOWN: {
      const std::vector<RECT> places = TabPlaces(hwnd, data);
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      for (size_t i = 0; i < places.size(); ++i) {
        // PtInRect leaves out the right and bottom edges, so a point on the border between two
        // neighbours belongs to just one of them.
        if (PtInRect(&places[i], point) != FALSE) {
          ChooseTab(hwnd, static_cast<int>(i));
          break;
        }
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Changed(hwnd);
      return 0;
    case WM_PAINT:
      Paint(*window);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the background itself, so no separate erase is needed.
      return 1;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterTabClass() { RegisterPredefinedClass(WC_TABCONTROLW, TabProc, 0, 0); }

// Returns copies, which later changes to the control do not affect, or an empty list if the window
// is not found. The handle should be a tab control's, as its data is read as TabData.
std::vector<std::u16string> TabTitles(HWND hwnd) {
  std::vector<std::u16string> titles;
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return titles;
  for (const Tab& tab : DataOf<TabData>(*window).tabs) titles.push_back(tab.text);
  return titles;
}

// Gives -1 both for a window that is not found and for a control without tabs.
int TabSelection(HWND hwnd) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  return window == nullptr ? -1 : DataOf<TabData>(*window).current;
}

// Selects a tab on a person's behalf, with the parent's consent. A bad index or the tab already
// current ends here without any notification.
void ChooseTab(HWND hwnd, int index) {
  const std::shared_ptr<Window> window = FindWindow(hwnd);
  if (window == nullptr) return;
  TabData& data = DataOf<TabData>(*window);
  if (index < 0 || index >= static_cast<int>(data.tabs.size()) || index == data.current) return;
  NMHDR header{};
  // A nonzero answer refuses the change. The old tab is still current at this point, so the parent
  // can read the page being left.
  if (NotifyParent(hwnd, &header, TCN_SELCHANGING) != FALSE) return;
  // Set before TCN_SELCHANGE, so a parent that asks for the selection while handling it gets the
  // new tab.
  data.current = index;
  Changed(hwnd);
  NotifyParent(hwnd, &header, TCN_SELCHANGE);
}

}  // namespace qvx::user
