// One handle space: every function that takes a handle refuses one of another kind with its own
// error and leaves the object behind it untouched.
#include <gtest/gtest.h>
#include <winbase.h>
#include <wingdi.h>
#include <winreg.h>
#include <winspool.h>
#include <winuser.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "gdi/raster_dc.h"
#include "user/window_geometry.h"

namespace {

// Crosses two tables: one builds live objects of several kinds, the other lists functions with the
// single kind each accepts and how it reports a refusal. The test first makes all the handles,
// then calls each function on the handles it must refuse and compares the last error. Only then is
// each object destroyed by its own kind's function, which succeeds only if no refused call had
// already closed or deleted it.
struct Kind {
  const char* name;
  std::function<void*()> make;
  std::function<bool(void*)> destroy;  // the kind's own function
};

// The functions report failure in different ways (FALSE, zero, a null pointer, a returned code),
// so call folds each into true. An error of 0 means the last error is not compared: RegCloseKey,
// for one, returns its code directly.
struct Refusal {
  const char* function;
  const char* kind;  // the one kind it accepts
  std::function<bool(void*)> call;  // true when the call failed
  DWORD error;
};

// QVX_ROOT must be set before this runs, because a null from getenv cannot build a std::string;
// the test program's main sets it.
std::u16string FilePath() {
  return qvx::base::FromUtf8(std::string(std::getenv("QVX_ROOT")) + "/handle-kinds");
}

const Kind kKinds[] = {
    {"pen", [] { return static_cast<void*>(CreatePen(PS_SOLID, 1, 0)); },
     [](void* h) { return DeleteObject(static_cast<HGDIOBJ>(h)) != FALSE; }},
    {"dc", [] { return static_cast<void*>(qvx::gdi::CreateRasterDc(10, 10, 96)); },
     [](void* h) { return DeleteDC(static_cast<HDC>(h)) != FALSE; }},
    {"window", [] { return static_cast<void*>(qvx::user::CreateRectWindow(RECT{0, 0, 50, 40}, 1)); },
     [](void* h) { return qvx::user::DestroyRectWindow(static_cast<HWND>(h)); }},
    {"key",
     [] {
       HKEY key = nullptr;
       RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\HandleKinds", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr);
       return static_cast<void*>(key);
     },
     [](void* h) { return RegCloseKey(static_cast<HKEY>(h)) == ERROR_SUCCESS; }},
    {"file",
     [] {
       return static_cast<void*>(CreateFileW(FilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
     },
     [](void* h) { return CloseHandle(h) != FALSE; }},
};

// No entry of kKinds is a "printer", so ClosePrinter is tried on all five handles.
const Refusal kRefusals[] = {
    {"DeleteObject", "pen", [](void* h) { return !DeleteObject(static_cast<HGDIOBJ>(h)); }, ERROR_INVALID_HANDLE},
    {"GetObjectType", "pen", [](void* h) { return GetObjectType(static_cast<HGDIOBJ>(h)) == 0; }, 0},
    {"SelectObject", "dc",
     [](void* h) { return SelectObject(static_cast<HDC>(h), GetStockObject(BLACK_PEN)) == nullptr; }, 0},
    {"DeleteDC", "dc", [](void* h) { return !DeleteDC(static_cast<HDC>(h)); }, ERROR_INVALID_HANDLE},
    {"GetClientRect", "window",
     [](void* h) {
       RECT rect{};
       return !GetClientRect(static_cast<HWND>(h), &rect);
     },
     ERROR_INVALID_WINDOW_HANDLE},
    {"RegCloseKey", "key", [](void* h) { return RegCloseKey(static_cast<HKEY>(h)) == ERROR_INVALID_HANDLE; }, 0},
    {"CloseHandle", "file", [](void* h) { return !CloseHandle(h); }, ERROR_INVALID_HANDLE},
    {"ClosePrinter", "printer", [](void* h) { return !ClosePrinter(h); }, ERROR_INVALID_HANDLE},
};

// Every kind is alive at once, so a value two kinds shared would reach the wrong object.
TEST(HandleKinds, EveryFunctionRefusesAHandleOfAnotherKind) {
  std::vector<void*> handles;
  for (const Kind& kind : kKinds) {
    handles.push_back(kind.make());
    ASSERT_NE(handles.back(), nullptr) << kind.name;
  }
  // Handles were pushed in table order, so i names both the handle and its kind.
  for (size_t i = 0; i < handles.size(); ++i) {
    for (const Refusal& refusal : kRefusals) {
      // The accepting function would succeed and might destroy the object. For the pen,
      // DeleteObject and GetObjectType are skipped and the other six are called.
      if (std::string(refusal.kind) == kKinds[i].name) continue;
      // Several refusals share one error code, so a code left by the previous call could pass for
      // this one's.
      SetLastError(0);
      EXPECT_TRUE(refusal.call(handles[i])) << refusal.function << " took a " << kKinds[i].name;
      if (refusal.error != 0) {
        EXPECT_EQ(GetLastError(), refusal.error) << refusal.function << " on a " << kKinds[i].name;
      }
    }
  }
  for (size_t i = 0; i < handles.size(); ++i)
    EXPECT_TRUE(kKinds[i].destroy(handles[i])) << "the " << kKinds[i].name << " did not survive the refusals";
  // The key and the file go last, once their handles are closed; the file was opened without
  // sharing.
  RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\HandleKinds");
  DeleteFileW(FilePath().c_str());
}

}  // namespace
