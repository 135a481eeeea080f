// Parents, owners, children and the desktop.
#include <unistd.h>
#include <winerror.h>

#include "user/message_queue.h"
#include "user/window.h"

namespace qvx::user {

int DesktopWidth();
int DesktopHeight();
void RemoveTopLevel(HWND window);

namespace {

// Built on first use inside a function-local static, so the process has one desktop window and
// later calls only read the handle. Nothing that runs while it is being created may ask for the
// desktop again, because re-entering a static's initialiser is undefined.
HWND DesktopHandle() {
  static const HWND desktop = [] {
    const HWND handle = CreateWindowExW(0, u"#32769", u"", WS_POPUP, 0, 0, DesktopWidth(), DesktopHeight(), nullptr,
                                        nullptr, nullptr, nullptr);
    // The desktop belongs to no thread and is not one of the top-level windows.
    RemoveTopLevel(handle);
    // With the thread cleared, GetWindowThreadProcessId answers 0 for the desktop. The visible bit
    // is set directly in the style, so no WM_SHOWWINDOW is sent and nothing gets activated.
    if (const std::shared_ptr<Window> window = FindWindow(handle)) {
      WindowGuard guard(WindowLock());
      window->thread = nullptr;
      window->style |= WS_VISIBLE;
    }
    return handle;
  }();
  return desktop;
}

}  // namespace

// The null test comes first so that asking about no window does not create the desktop. Asking
// about any other handle does create it if it does not exist yet.
bool IsDesktop(HWND window) { return window != nullptr && window == DesktopHandle(); }

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

HWND WINAPI GetDesktopWindow() { return DesktopHandle(); }

// A child reports its parent and a popup its owner. An overlapped window gets null even when it
// has an owner; GetWindow with GW_OWNER still tells that one.
HWND WINAPI GetParent(HWND hWnd) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return nullptr;
  WindowGuard guard(WindowLock());
  if ((window->style & WS_CHILD) != 0) return window->parent;
  return (window->style & WS_POPUP) != 0 ? window->owner : nullptr;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  const std::shared_ptr<Window> window = CheckWindow(hWndChild);
  if (window == nullptr) return nullptr;
  const std::shared_ptr<Window> parent = hWndNewParent != nullptr ? CheckWindow(hWndNewParent) : nullptr;
  if (hWndNewParent != nullptr && parent == nullptr) return nullptr;
  // Only a child window can move, and only to a real parent. A new parent that is the window
  // itself or lies below it would close the tree into a loop, and every walk up the parents would
  // then run forever.
  if ((window->style & WS_CHILD) == 0 || parent == nullptr || IsDescendant(hWndChild, hWndNewParent) ||
      hWndChild == hWndNewParent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = nullptr;
  {
    // The old list, the parent link and the new list change under one hold of the lock, so another
    // thread that takes it cannot find the child in two lists or in none.
    WindowGuard guard(WindowLock());
    old = window->parent;
    if (const std::shared_ptr<Window> previous = FindWindow(old)) {
      auto& siblings = previous->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), hWndChild), siblings.end());
    }
    window->parent = hWndNewParent;
    // The moved child becomes the first one: C joining [A, B] gives [C, A, B], and GW_CHILD then
    // returns C. Naming the present parent again therefore brings the child to the front of its
    // own list.
    parent->children.insert(parent->children.begin(), hWndChild);
  }
  Changed(old);
  Changed(hWndChild);
  return old;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  const std::shared_ptr<Window> window = CheckWindow(hwnd);
  if (window == nullptr || IsDesktop(hwnd)) return nullptr;
  WindowGuard guard(WindowLock());
  switch (gaFlags) {
    case GA_PARENT:
      // Unlike GetParent, a window without WS_CHILD gets the desktop here, not its owner.
      // IsDesktop above has already built that window, so this does not create one while the lock
      // is held.
      return (window->style & WS_CHILD) != 0 ? window->parent : DesktopHandle();
    case GA_ROOT:
      return RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND at = RootOf(hwnd);
      // An owner may itself be a child, so each step goes to the owner's root before looking for
      // the next owner. A dialog owned by a button in a main window climbs to the button, then to
      // the main window, and stops there if that has no owner.
      for (std::shared_ptr<Window> found = FindWindow(at); found != nullptr && found->owner != nullptr;
           found = FindWindow(at))
        at = RootOf(found->owner);
      return at;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return nullptr;
  WindowGuard guard(WindowLock());
  if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  if (uCmd == GW_OWNER) return window->owner;
  std::vector<HWND> siblings;
  if ((window->style & WS_CHILD) != 0) {
    if (const std::shared_ptr<Window> parent = FindWindow(window->parent)) siblings = parent->children;
  } else {
    siblings = TopLevelWindows();
  }
  // A window missing from its list, as the desktop is from the top-level ones, has no next or
  // previous, though first and last still answer. In [A, B, C], B has A before it and C after it,
  // and C has nothing after it.
  const auto at = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings.end() || at == siblings.begin() ? nullptr : *(at - 1);
    default:
      SetLastError(ERROR_INVALID_GW_COMMAND);
      return nullptr;
  }
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) { return IsDescendant(hWndParent, hWnd) ? TRUE : FALSE; }

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (lpEnumFunc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<HWND> children = Descendants(hWndParent != nullptr ? hWndParent : nullptr);
  for (HWND child : children) {
    // The callback runs without the lock and may destroy windows whose handles are still waiting
    // in the list, so each handle is checked just before its turn. A callback that stops the walk
    // still leaves the result TRUE, unlike in EnumWindows.
    if (!IsWindow(child)) continue;
    if (lpEnumFunc(child, lParam) == FALSE) break;
  }
  return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (lpEnumFunc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (HWND top : TopLevelWindows()) {
    if (!IsWindow(top) || IsDesktop(top)) continue;
    if (lpEnumFunc(top, lParam) == FALSE) return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr) return 0;
  if (lpdwProcessId != nullptr) *lpdwProcessId = static_cast<DWORD>(getpid());
  return window->thread != nullptr ? window->thread->threadId() : 0;
}

}  // extern "C"
