// HtmlHelpW: a compiled help file in a window of its own, its topics listed on the left and the
// chosen topic's text on the right. The window belongs to the caller's thread, whose message loop
// runs it, and goes when it is closed.
#include <htmlhelp.h>
#include <winbase.h>
#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <qvx_platform.h>
#include "help_topics.h"

namespace {

// The child ids: FitPanes and ShowTopic find the panes by them, and WM_COMMAND tells the list by
// its id.
constexpr int kTopicsId = 100;
constexpr int kTextId = 101;
// Sizes in dialog units, which the dialog's font scales to pixels. The list spans 4 to 104 and the
// text 108 to 316, leaving margins and a gap of 4.
constexpr short kWidth = 320;
constexpr short kHeight = 218;
constexpr short kListWidth = 100;
constexpr char16_t kFontName[] = u"MS Shell Dlg";
constexpr WORD kFontPoints = 8;

// What one window needs while it lives. HtmlHelpW allocates it, the creation parameter carries it
// to WM_INITDIALOG, the window's user data keeps it, and WM_NCDESTROY deletes it.
struct Viewer {
  std::vector<qvx::help::HelpTopic> topics;
  std::u16string caption;
  std::vector<unsigned char> dialog;
};

// Builds the dialog template in memory: the fixed header, then the variable part in the order the
// dialog manager reads it. The header's item count stays zero because WM_INITDIALOG creates the
// panes itself.
std::vector<unsigned char> WindowTemplate() {
  std::vector<unsigned char> bytes(sizeof(DLGTEMPLATE));
  DLGTEMPLATE header{};
  header.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  header.cx = kWidth;
  header.cy = kHeight;
  std::memcpy(bytes.data(), &header, sizeof(header));
  const auto put = [&](const void* data, size_t size) {
    const auto* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + size);
  };
  // Three zero words stand for no menu, the default dialog class and an empty title. The caption
  // is set later, from the viewer.
  const WORD none = 0;
  put(&none, sizeof(none));
  put(&none, sizeof(none));
  put(&none, sizeof(none));
  // DS_SETFONT makes the dialog manager expect a point size and a face name here. The array's size
  // includes its terminator, which the template needs.
  put(&kFontPoints, sizeof(kFontPoints));
  put(kFontName, sizeof(kFontName));
  return bytes;
}

// Takes rect in dialog units and converts its own copy to pixels. The window must be a dialog,
// since MapDialogRect depends on its font.
HWND Child(HWND window, const char16_t* type, DWORD style, int id, RECT rect) {
  MapDialogRect(window, &rect);
  return CreateWindowExW(0, type, u"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                         nullptr);
}

// The two panes fill the window at whatever size it is given, so the text breaks its lines within it.
void FitPanes(HWND window) {
  RECT client{}, margin{4, 4, 0, 0};
  GetClientRect(window, &client);
  MapDialogRect(window, &margin);
  for (const int id : {kTopicsId, kTextId}) {
    const HWND pane = GetDlgItem(window, id);
    RECT rect{};
    GetWindowRect(pane, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    // Only the text pane stretches sideways; the list keeps its width and changes just in height.
    const LONG right = id == kTextId ? client.right - margin.left : rect.right;
    const LONG bottom = client.bottom - margin.top;
    // A window smaller than the margins would give negative sizes, so they stop at zero.
    MoveWindow(pane, rect.left, rect.top, std::max<LONG>(right - rect.left, 0), std::max<LONG>(bottom - rect.top, 0), TRUE);
  }
}

// A new help window stands beside the window that asked for it: right of it where the desktop has
// room, else left of it, else against the edge of the desktop on the roomier side, covering as
// little of it as it can.
void PlaceBesideCaller(HWND window, HWND caller) {
  const HWND root = caller != nullptr ? GetAncestor(caller, GA_ROOT) : nullptr;
  RECT beside{}, own{}, desktop{};
  if (root == nullptr || !GetWindowRect(root, &beside) || !GetWindowRect(window, &own) ||
      !GetWindowRect(GetDesktopWindow(), &desktop))
    return;
  const LONG width = own.right - own.left;
  // With a desktop from 0 to 1000 and a window 400 wide, a caller at 100 to 500 leaves 500 on the
  // right, so x is 500. A caller at 300 to 700 leaves 300 on both sides, so x is 600, overlapping
  // it by 100.
  const LONG roomRight = desktop.right - beside.right, roomLeft = beside.left - desktop.left;
  LONG x = 0;
  if (roomRight >= width)
    x = beside.right;
  else if (roomLeft >= width)
    x = beside.left - width;
  else
    x = roomRight >= roomLeft ? std::max(desktop.left, desktop.right - width) : desktop.left;
  SetWindowPos(window, nullptr, x, beside.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowTopic(HWND window, const Viewer& viewer, LRESULT index) {
  // The list box reports no selection as a negative index, which leaves the shown text as it is.
  if (index < 0 || static_cast<size_t>(index) >= viewer.topics.size()) return;
  // The edit control breaks lines at CR LF.
  std::u16string text;
  for (const char16_t c : viewer.topics[static_cast<size_t>(index)].text) text += c == u'\n' ? u"\r\n" : std::u16string(1, c);
  SetDlgItemTextW(window, kTextId, text.c_str());
}

INT_PTR CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      viewer = reinterpret_cast<Viewer*>(lParam);
      // Later messages find the viewer only through this pointer; before it is stored they see
      // null, hence the test in WM_COMMAND.
      SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
      SetWindowTextW(window, viewer->caption.c_str());
      const HWND list = Child(window, u"ListBox", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kTopicsId,
                              RECT{4, 4, 4 + kListWidth, kHeight - 4});
      Child(window, u"Edit", ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kTextId,
            RECT{8 + kListWidth, 4, kWidth - 4, kHeight - 4});
      for (const qvx::help::HelpTopic& topic : viewer->topics)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(topic.name.c_str()));
      // Selecting by message sends no LBN_SELCHANGE, so the first topic has to be shown
      // explicitly.
      SendMessageW(list, LB_SETCURSEL, 0, 0);
      ShowTopic(window, *viewer, 0);
      return TRUE;
    }
    case WM_SIZE:
      FitPanes(window);
      return TRUE;
    case WM_COMMAND:
      if (viewer != nullptr && LOWORD(wParam) == kTopicsId && HIWORD(wParam) == LBN_SELCHANGE)
        ShowTopic(window, *viewer, SendMessageW(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
      // The dialog is modeless, so it is destroyed directly; EndDialog is for modal ones.
      if (LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return TRUE;
    // The last message a window receives. The pointer is cleared before the viewer goes, so
    // nothing can reach it through the window afterwards.
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete viewer;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile,
                                                                        UINT uCommand, DWORD_PTR) {
  // The three display commands act alike: each opens the window at the first topic, and the last
  // argument is ignored.
  if (pszFile == nullptr ||
      (uCommand != HH_DISPLAY_TOPIC && uCommand != HH_DISPLAY_TOC && uCommand != HH_DISPLAY_INDEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto viewer = std::make_unique<Viewer>();
  viewer->topics = qvx::help::ReadHelpTopics(QvxToUtf8(pszFile));
  // Past this test there is at least one topic, which the caption and the first selection rely on.
  if (viewer->topics.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  viewer->caption = viewer->topics.front().name + u" - Help";
  viewer->dialog = WindowTemplate();
  const auto* dialog = reinterpret_cast<LPCDLGTEMPLATEW>(viewer->dialog.data());
  Viewer* owned = viewer.release();
  const HWND window = CreateDialogIndirectParamW(nullptr, dialog, hwndCaller, ViewerProc, reinterpret_cast<LPARAM>(owned));
  if (window == nullptr) {
    delete owned;
    return nullptr;
  }
  // Placed while still hidden, so the window does not appear in one spot and jump to another.
  PlaceBesideCaller(window, hwndCaller);
  ShowWindow(window, SW_SHOW);
  return window;
}
