// Windows as objects of the platform: class, owning thread, parent, owner, children, styles,
// text, rectangles, user data and the procedure. Internal to the window system.
#pragma once

#include <windef.h>
#include <winuser.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvx::user {

class ThreadQueue;
struct DialogState;

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  bool predefined = false;
};

// What a control keeps beyond the window's own fields; each control class derives its own.
struct ControlData {
  virtual ~ControlData() = default;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<const WindowClass> windowClass;
  std::shared_ptr<ThreadQueue> thread;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z order, which is also template and tab order
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  std::u16string text;
  RECT rect{};   // in the parent's client coordinates; on the desktop for top-level windows
  RECT frame{};  // the non-client widths on each side (border, caption)
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;  // cbWndExtra bytes
  HFONT font = nullptr;
  std::unique_ptr<ControlData> control;
  std::unique_ptr<DialogState> dialog;
  bool destroying = false;
  bool invalid = true;  // needs WM_PAINT
  bool shownToDisplay = false;
  // The picture the window's last WM_PAINT made, in client coordinates.
  // Released when the window is destroyed.
  HDC surface = nullptr;
};

// Every window's fields are read and written under this lock; procedures run outside it.
std::recursive_mutex& WindowLock();
using WindowGuard = std::lock_guard<std::recursive_mutex>;

// Null for a handle that is not (or no longer) a window; sets no error.
std::shared_ptr<Window> FindWindow(HWND window);
// As FindWindow, but sets ERROR_INVALID_WINDOW_HANDLE for a handle that is not a window.
std::shared_ptr<Window> CheckWindow(HWND window);

// Class lookup by name or atom (MAKEINTATOM), among the registered and predefined classes.
std::shared_ptr<const WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);
// Predefined control classes register their procedures here once.
void RegisterPredefinedClass(const char16_t* name, WNDPROC proc, int windowExtra, UINT style);
void RegisterPredefinedClasses();

// Every live window below `parent` (depth first, in z order), or every top-level window.
std::vector<HWND> Descendants(HWND parent);
std::vector<HWND> TopLevelWindows();
bool IsDescendant(HWND ancestor, HWND window);
HWND RootOf(HWND window);

// The window's client rectangle in desktop coordinates.
RECT ClientOnDesktop(HWND window);

// Invalidates a window and tells the display that its top-level window changed.
void Changed(HWND window);

// The current text of a window, read without sending a message.
std::u16string TextOf(HWND window);

// The control's own data, created on first use. The caller holds the window (a shared_ptr)
// while it uses the data, so a procedure that destroys its own window reads nothing freed.
template <typename T>
T& DataOf(Window& window) {
  WindowGuard guard(WindowLock());
  if (window.control == nullptr) window.control = std::make_unique<T>();
  return static_cast<T&>(*window.control);
}

}  // namespace qvx::user
