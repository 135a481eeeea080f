/*
 * Runs the module's dialogs under an activation context made from a manifest resource in the
 * module itself. The context is created on first use and kept in one shared handle until it is
 * released. The system functions are looked up by name at run time, and when one is missing the
 * dialog still opens, only without the context.
 */
#include "activation_context.h"

#include <winbase.h>
#include <winuser.h>

#include <vector>

#include "module_state.h"

namespace panelkit {

namespace {

constexpr DWORD kFirstPathCharacters = MAX_PATH;
constexpr int kPathAttempts = 10;
constexpr WORD kManifestResource = 2;
constexpr char16_t kSystemModule[] = u"libqvxplatform.so";

// The invalid value means that no context exists. A failed creation leaves it in place, so the
// next call tries again.
HANDLE activationContext = INVALID_HANDLE_VALUE;

using CreateActCtxFunction = HANDLE(WINAPI*)(PCACTCTXW);
using ReleaseActCtxFunction = void(WINAPI*)(HANDLE);
using ActivateActCtxFunction = BOOL(WINAPI*)(HANDLE, ULONG_PTR*);
using DeactivateActCtxFunction = BOOL(WINAPI*)(DWORD, ULONG_PTR);

// From the platform's library, or from the program when it carries the platform itself.
FARPROC SystemFunction(const char* name) {
  for (const HMODULE system : {GetModuleHandleW(kSystemModule), GetModuleHandleW(nullptr)})
    if (system != nullptr)
      if (const FARPROC function = GetProcAddress(system, name)) return function;
  return nullptr;
}

// The module's own path, the buffer doubled while the name fills it; empty when it cannot be had.
std::vector<WCHAR> ModulePath() {
  std::vector<WCHAR> path(kFirstPathCharacters);
  for (int attempt = 0; attempt < kPathAttempts; ++attempt) {
    const DWORD length = GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A truncated path reports the full buffer size, so only a smaller length proves that the path
    // is complete.
    if (length < path.size()) return path;
    path.resize(path.size() * 2);
  }
  return {};
}

}  // namespace

HANDLE ActivationContext() {
  if (activationContext != INVALID_HANDLE_VALUE) return activationContext;
  const auto create = reinterpret_cast<CreateActCtxFunction>(SystemFunction("CreateActCtxW"));
  if (create == nullptr) return INVALID_HANDLE_VALUE;
  const std::vector<WCHAR> path = ModulePath();
  if (path.empty()) return INVALID_HANDLE_VALUE;
  ACTCTXW description{};
  description.cbSize = sizeof(description);
  // Without this flag the resource name set below would be ignored.
  description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.lpSource = path.data();
  description.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
  activationContext = create(&description);
  return activationContext;
}

void ReleaseActivationContext() {
  if (activationContext == INVALID_HANDLE_VALUE) return;
  if (const auto release = reinterpret_cast<ReleaseActCtxFunction>(SystemFunction("ReleaseActCtx")))
    release(activationContext);
  // Reset so that a later dialog creates a new context instead of using the released handle.
  activationContext = INVALID_HANDLE_VALUE;
}

INT_PTR ActivatedDialogBox(WORD templateId, HWND owner, DLGPROC procedure, LPARAM parameter) {
  const HANDLE activation = ActivationContext();
  const auto activate = reinterpret_cast<ActivateActCtxFunction>(SystemFunction("ActivateActCtx"));
  const auto deactivate = reinterpret_cast<DeactivateActCtxFunction>(SystemFunction("DeactivateActCtx"));
  ULONG_PTR cookie = 0;
  // Activates only when deactivation is available too, so an activation can always be undone.
  const bool active = activation != INVALID_HANDLE_VALUE && activate != nullptr && deactivate != nullptr &&
                      activate(activation, &cookie);
  const INT_PTR result = DialogBoxParamW(ModuleInstance(), MAKEINTRESOURCEW(templateId), owner, procedure, parameter);
  // The dialog is modal, so the context stays active until it has closed.
  if (active) deactivate(0, cookie);
  return result;
}

}  // namespace panelkit
