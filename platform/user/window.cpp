/*
 * Keeps the process-wide records of windows and window classes and answers questions about them. A
 * handle leads through kTable to a shared Window, which points to its WindowClass; parents and
 * children are linked by handle, so walks through the tree look each one up again and go no
 * further where a handle is not found. WindowLock is held for walks of the tree and for the
 * top-level list, while the class list has a mutex of its own. The exported class functions at the
 * end work on that same registry.
 */
#include "user/window.h"

#include <winerror.h>
#include <wingdi.h>

#include <algorithm>
#include <map>

#include "user/text_compare.h"
#include "base/handle_table.h"
#include "user/dialog_state.h"
#include "user/message_queue.h"

namespace qvx::user {

namespace {

// Windows belong to the process, not to a thread: any thread may look a window up.
constexpr base::HandleTable<Window> kTable(base::HandleKind::kWindow);

struct ClassRegistry {
  std::mutex lock;
  std::vector<std::shared_ptr<const WindowClass>> classes;
  ATOM nextAtom = 0xC000;
};

ClassRegistry& Classes() {
  static ClassRegistry registry;
  return registry;
}

bool SameName(const std::u16string& a, const char16_t* b) {
  return CompareNoCase(a, std::u16string_view(b)) == 0;
}

}  // namespace

// Recursive because its holders nest: Descendants and ClientOnDesktop call themselves with the
// lock held, and a plain mutex would deadlock there.
std::recursive_mutex& WindowLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::shared_ptr<Window> FindWindow(HWND window) {
  if (window == nullptr) return nullptr;
  return kTable.Find(reinterpret_cast<uintptr_t>(window));
}

std::shared_ptr<Window> CheckWindow(HWND window) {
  std::shared_ptr<Window> found = FindWindow(window);
  if (found == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return found;
}

HWND AddWindow(const std::shared_ptr<Window>& window) {
  const uintptr_t value = kTable.Reserve();
  // Written before Bind makes the window findable, so a thread that looks it up does not meet a
  // window without its handle.
  window->handle = reinterpret_cast<HWND>(value);
  kTable.Bind(value, window);
  return window->handle;
}

std::shared_ptr<Window> RemoveWindow(HWND window) { return kTable.Remove(reinterpret_cast<uintptr_t>(window)); }

std::shared_ptr<const WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
  // Has to come before the lock, since RegisterPredefinedClass takes the same mutex and that one
  // is not recursive.
  RegisterPredefinedClasses();
  ClassRegistry& registry = Classes();
  std::lock_guard guard(registry.lock);
  std::shared_ptr<const WindowClass> predefined;
  for (const auto& entry : registry.classes) {
    const bool match = IS_INTRESOURCE(name) ? entry->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                            : SameName(entry->name, name);
    if (!match) continue;
    // A module's own class of that name comes before a global one.
    if (!entry->predefined && (instance == nullptr || entry->instance == instance || (entry->style & 0x4000) != 0))
      return entry;
    // Only remembered, not returned: a module's own class of the same name may stand later in the
    // list.
    if (entry->predefined) predefined = entry;
  }
  return predefined;
}

void RegisterPredefinedClass(const char16_t* name, WNDPROC proc, int windowExtra, UINT style) {
  ClassRegistry& registry = Classes();
  std::lock_guard guard(registry.lock);
  auto entry = std::make_shared<WindowClass>();
  entry->name = name;
  entry->atom = registry.nextAtom++;
  entry->proc = proc;
  entry->windowExtra = windowExtra;
  entry->style = style;
  // This mark lets a module register its own class of the same name, because RegisterClass
  // compares only with unmarked entries, and it makes UnregisterClassW pass the entry over.
  entry->predefined = true;
  registry.classes.push_back(std::move(entry));
}

ATOM RegisterClass(const WNDCLASSEXW& description) {
  if (description.lpszClassName == nullptr || description.lpfnWndProc == nullptr || description.cbWndExtra < 0 ||
      description.cbClsExtra < 0 || description.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisterPredefinedClasses();
  ClassRegistry& registry = Classes();
  std::lock_guard guard(registry.lock);
  const std::u16string name = IS_INTRESOURCE(description.lpszClassName) ? u"" : description.lpszClassName;
  for (const auto& entry : registry.classes) {
    if (!entry->predefined && SameName(entry->name, name.c_str()) && entry->instance == description.hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto entry = std::make_shared<WindowClass>();
  entry->name = name;
  entry->atom = registry.nextAtom++;
  entry->style = description.style;
  entry->proc = description.lpfnWndProc;
  entry->classExtra = description.cbClsExtra;
  entry->windowExtra = description.cbWndExtra;
  entry->instance = description.hInstance;
  entry->background = description.hbrBackground;
  registry.classes.push_back(entry);
  return entry->atom;
}

// Lists each child followed by everything below it, without the parent itself: for two children,
// the first with a child of its own, the order is first, grandchild, second.
std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> result;
  const std::shared_ptr<Window> window = FindWindow(parent);
  if (window == nullptr) return result;
  WindowGuard guard(WindowLock());
  for (HWND child : window->children) {
    result.push_back(child);
    const std::vector<HWND> below = Descendants(child);
    result.insert(result.end(), below.begin(), below.end());
  }
  return result;
}

namespace {
std::vector<HWND>& TopLevelList() {
  static std::vector<HWND> list;
  return list;
}
}  // namespace

// Returns a copy made under the lock, so a caller can go through it while windows are added or
// removed.
std::vector<HWND> TopLevelWindows() {
  WindowGuard guard(WindowLock());
  return TopLevelList();
}

void AddTopLevel(HWND window) {
  WindowGuard guard(WindowLock());
  TopLevelList().insert(TopLevelList().begin(), window);
}

void RemoveTopLevel(HWND window) {
  WindowGuard guard(WindowLock());
  auto& list = TopLevelList();
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

bool IsDescendant(HWND ancestor, HWND window) {
  WindowGuard guard(WindowLock());
  for (std::shared_ptr<Window> at = FindWindow(window); at != nullptr; at = FindWindow(at->parent))
    if (at->parent == ancestor && ancestor != nullptr) return true;
  return false;
}

// Climbs while the window is a WS_CHILD whose parent can still be found, so a window without that
// style is its own root even if it has a parent. An unknown handle gives null.
HWND RootOf(HWND window) {
  WindowGuard guard(WindowLock());
  std::shared_ptr<Window> at = FindWindow(window);
  while (at != nullptr && (at->style & WS_CHILD) != 0 && at->parent != nullptr) {
    std::shared_ptr<Window> up = FindWindow(at->parent);
    if (up == nullptr) break;
    at = up;
  }
  return at == nullptr ? nullptr : at->handle;
}

// A child's rect is relative to its parent's client area, so the parent's origin is added level by
// level, and frame takes the borders off each side. A top-level window at left 100, 300 wide with
// borders of 4, has its client area from 104 to 396; a frameless child at left 10 in it starts at
// 114. An unknown window gives an empty rectangle.
RECT ClientOnDesktop(HWND window) {
  WindowGuard guard(WindowLock());
  RECT result{};
  const std::shared_ptr<Window> found = FindWindow(window);
  if (found == nullptr) return result;
  POINT origin{found->rect.left + found->frame.left, found->rect.top + found->frame.top};
  if ((found->style & WS_CHILD) != 0 && found->parent != nullptr) {
    const RECT parent = ClientOnDesktop(found->parent);
    origin.x += parent.left;
    origin.y += parent.top;
  }
  result.left = origin.x;
  result.top = origin.y;
  result.right = origin.x + (found->rect.right - found->rect.left) - found->frame.left - found->frame.right;
  result.bottom = origin.y + (found->rect.bottom - found->rect.top) - found->frame.top - found->frame.bottom;
  return result;
}

// Marks the window for painting and tells its thread's queue about it and its root. The queue
// pointer is copied under the lock and used after it, so the queue stays alive and this function
// does not hold WindowLock while the queue's methods run.
void Changed(HWND window) {
  const std::shared_ptr<Window> found = FindWindow(window);
  if (found == nullptr) return;
  std::shared_ptr<ThreadQueue> thread;
  {
    WindowGuard guard(WindowLock());
    found->invalid = true;
    thread = found->thread;
  }
  if (thread == nullptr) return;
  thread->NeedsPaint(window);
  thread->NeedsReport(RootOf(window));
}

std::u16string TextOf(HWND window) {
  const std::shared_ptr<Window> found = FindWindow(window);
  if (found == nullptr) return {};
  WindowGuard guard(WindowLock());
  return found->text;
}

}  // namespace qvx::user

using namespace qvx::user;

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return qvx::user::RegisterClass(*lpwcx);
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (lpWndClass == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WNDCLASSEXW extended{sizeof(WNDCLASSEXW),     lpWndClass->style,       lpWndClass->lpfnWndProc,
                             lpWndClass->cbClsExtra,  lpWndClass->cbWndExtra,  lpWndClass->hInstance,
                             lpWndClass->hIcon,       lpWndClass->hCursor,     lpWndClass->hbrBackground,
                             lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
  return qvx::user::RegisterClass(extended);
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  ClassRegistry& registry = Classes();
  std::lock_guard guard(registry.lock);
  auto& classes = registry.classes;
  for (auto at = classes.begin(); at != classes.end(); ++at) {
    const auto& entry = *at;
    // Unlike in FindClass, the instance must match exactly and a null one does not stand for any
    // module.
    if (entry->predefined || entry->instance != hInstance) continue;
    const bool match = IS_INTRESOURCE(lpClassName)
                           ? entry->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpClassName))
                           : SameName(entry->name, lpClassName);
    if (!match) continue;
    // The registry holds one reference, so a higher count means that a window or a FindClass
    // result still uses the class. The variable entry has to stay a reference: a copy would raise
    // the count to 2 and block every removal.
    if (entry.use_count() > 1) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    classes.erase(at);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
  const std::shared_ptr<const WindowClass> found = lpszClass == nullptr ? nullptr : FindClass(lpszClass, hInstance);
  if (found == nullptr || lpwcx == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  lpwcx->style = found->style;
  lpwcx->lpfnWndProc = found->proc;
  lpwcx->cbClsExtra = found->classExtra;
  lpwcx->cbWndExtra = found->windowExtra;
  lpwcx->hInstance = found->instance;
  lpwcx->hbrBackground = found->background;
  lpwcx->lpszClassName = lpszClass;
  // The answer is the atom and not 1, so callers have to test for nonzero and not compare with
  // TRUE.
  return found->atom;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  const std::shared_ptr<Window> window = CheckWindow(hWnd);
  if (window == nullptr || lpClassName == nullptr || nMaxCount <= 0) return 0;
  const std::u16string& name = window->windowClass->name;
  // Leaves a place for the terminator: a six-letter name with an nMaxCount of 4 is cut to three
  // letters, and 3 is returned.
  const int count = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
  std::copy_n(name.begin(), count, lpClassName);
  lpClassName[count] = 0;
  return count;
}

}  // extern "C"
