// Creating and destroying windows.
#include <winerror.h>
#include <wingdi.h>

#include <algorithm>

#include "user/dialog_state.h"
#include "user/display_link.h"
#include "user/message_queue.h"
#include "user/window.h"
#include "user/window_create.h"
#include "user/window_frame.h"

namespace qvx::user {

HWND AddWindow(const std::shared_ptr<Window>& window);
std::shared_ptr<Window> RemoveWindow(HWND window);
void AddTopLevel(HWND window);
void RemoveTopLevel(HWND window);

namespace {

HWND Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

void Unlink(Window& window) {
  WindowGuard guard(WindowLock());
  if ((window.style & WS_CHILD) != 0) {
    // The parent may already be gone, in which case there is no list left to clean.
    if (const std::shared_ptr<Window> parent = FindWindow(window.parent)) {
      auto& siblings = parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    }
  } else {
    RemoveTopLevel(window.handle);
  }
}

void Destroy(const std::shared_ptr<Window>& window) {
  {
    WindowGuard guard(WindowLock());
    // Makes destruction run once: a procedure that destroys its own window while handling
    // WM_DESTROY, or windows that own each other, come back here and return.
    if (window->destroying) return;
    window->destroying = true;
  }
  const HWND handle = window->handle;
  const bool topLevel = (window->style & WS_CHILD) == 0;
  // Windows it owns go first, as on the platform.
  if (topLevel) {
    for (HWND other : TopLevelWindows()) {
      // Looked up afresh because destroying one owned window can remove others from this snapshot.
      const std::shared_ptr<Window> owned = FindWindow(other);
      if (owned != nullptr && owned->owner == handle) Destroy(owned);
    }
  }
  // Sent while the children still exist, so the procedure can still read from them; WM_NCDESTROY
  // follows once they are gone.
  Send(handle, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    WindowGuard guard(WindowLock());
    // Copied because each child's Destroy unlinks it from this very list, which would invalidate a
    // loop over the original.
    children = window->children;
  }
  for (HWND child : children)
    if (const std::shared_ptr<Window> found = FindWindow(child)) Destroy(found);
  Send(handle, WM_NCDESTROY, 0, 0);

  const std::shared_ptr<ThreadQueue>& thread = window->thread;
  if (thread != nullptr) {
    // The queue must not go on naming a dead handle as its focus or active window.
    if (thread->focus == handle) thread->focus = nullptr;
    if (thread->active == handle) thread->active = nullptr;
    thread->Forget(handle);
  }
  Unlink(*window);
  HDC surface = nullptr;
  {
    WindowGuard guard(WindowLock());
    // Taken out of the window under the lock and deleted after it, so nobody who locks the window
    // later finds a deleted surface.
    std::swap(surface, window->surface);
  }
  if (surface != nullptr) DeleteDC(surface);
  // The display hears of the end only for a top-level window that was marked as shown to it.
  if (topLevel && window->shownToDisplay) ReportDestroyed(handle);
  // Comes last because the messages and the unlinking above work with a handle that can still be
  // looked up.
  RemoveWindow(handle);
}

}  // namespace

HWND CreateWindowObject(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter,
                        std::unique_ptr<DialogState> dialog) {
  if (className == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::shared_ptr<const WindowClass> windowClass = FindClass(className, instance);
  if (windowClass == nullptr) return Fail(ERROR_CANNOT_FIND_WND_CLASS);
  // A message-only parent is treated as no parent, so the result is an unowned top-level window;
  // combined with WS_CHILD it fails below.
  if (parent == HWND_MESSAGE) parent = nullptr;
  std::shared_ptr<Window> parentWindow;
  if (parent != nullptr) {
    parentWindow = FindWindow(parent);
    // A parent being destroyed is refused, since it may already have copied its list of children
    // and would miss a new one.
    if (parentWindow == nullptr || parentWindow->destroying) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  if ((style & WS_CHILD) != 0 && parentWindow == nullptr) return Fail(ERROR_TLW_WITH_WSCHILD);

  auto window = std::make_shared<Window>();
  window->windowClass = windowClass;
  // Ties the window to the calling thread; DestroyWindowObject later compares against this queue.
  window->thread = CurrentQueue();
  window->style = style;
  window->exStyle = exStyle;
  window->proc = windowClass->proc;
  window->instance = instance;
  window->dialog = std::move(dialog);
  window->extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
  if (windowName != nullptr) window->text = windowName;
  if ((style & WS_CHILD) != 0) {
    window->parent = parent;
    // For a child the menu argument carries the control identifier.
    window->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parentWindow != nullptr) {
    // An owner is a top-level window, so a control passed as parent is replaced by its root.
    window->owner = RootOf(parent);
  }
  // A default x resets y as well, and a default width resets the height, whatever the caller
  // passed for them.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  window->frame = FrameOf(style, exStyle);
  // The window needs its handle and its place in the lists before the first message, because
  // procedures may look it up while handling WM_NCCREATE.
  const HWND handle = AddWindow(window);
  {
    WindowGuard guard(WindowLock());
    if (parentWindow != nullptr && (style & WS_CHILD) != 0)
      parentWindow->children.push_back(handle);
    else
      AddTopLevel(handle);
  }

  CREATESTRUCTW create{parameter, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                       className, exStyle};
  // A FALSE from WM_NCCREATE skips WM_CREATE. Either refusal runs the full Destroy, so the
  // procedure still receives WM_DESTROY and WM_NCDESTROY.
  if (Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == FALSE ||
      Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    // The procedure refused: the last error is what it left.
    Destroy(window);
    return nullptr;
  }
  // A procedure can accept creation and yet have destroyed the window while handling it, so the
  // handle is checked before use.
  if (FindWindow(handle) == nullptr) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  RECT client{};
  GetClientRect(handle, &client);
  Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if ((style & WS_VISIBLE) != 0) {
    // Cleared so that ShowWindow meets a window that is still hidden and carries out the change to
    // visible itself.
    window->style &= ~WS_VISIBLE;
    ShowWindow(handle, SW_SHOW);
  }
  return handle;
}

bool DestroyWindowObject(HWND handle) {
  const std::shared_ptr<Window> window = CheckWindow(handle);
  if (window == nullptr) return false;
  // Only the thread that created a window may destroy it; a window without a queue is exempt.
  if (window->thread != nullptr && window->thread != CurrentQueue()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  Destroy(window);
  return true;
}

}  // namespace qvx::user

extern "C" {

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  return qvx::user::CreateWindowObject(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight,
                                       hWndParent, hMenu, hInstance, lpParam);
}

BOOL WINAPI DestroyWindow(HWND hWnd) { return qvx::user::DestroyWindowObject(hWnd) ? TRUE : FALSE; }

BOOL WINAPI IsWindow(HWND hWnd) {
  const std::shared_ptr<qvx::user::Window> window = qvx::user::FindWindow(hWnd);
  // Turns FALSE as soon as destruction begins, although FindWindow still returns the window until
  // RemoveWindow runs.
  return window != nullptr && !window->destroying ? TRUE : FALSE;
}

}  // extern "C"
