#include "activation_context.h"

#include <winbase.h>

#include <vector>

#include "module_state.h"

namespace panelkit {

namespace {

constexpr DWORD kFirstPathCharacters = MAX_PATH;
constexpr int kPathAttempts = 10;
constexpr WORD kManifestResource = 2;
constexpr char16_t kSystemModule[] = u"libqvxplatform.so";

HANDLE activationContext = INVALID_HANDLE_VALUE;

using CreateActCtxFunction = HANDLE(WINAPI*)(PCACTCTXW);
using ReleaseActCtxFunction = void(WINAPI*)(HANDLE);

FARPROC SystemFunction(const char* name) {
  const HMODULE system = GetModuleHandleW(kSystemModule);
  return system != nullptr ? GetProcAddress(system, name) : nullptr;
}

// The module's own path, the buffer doubled while the name fills it; empty when it cannot be had.
std::vector<WCHAR> ModulePath() {
  std::vector<WCHAR> path(kFirstPathCharacters);
  for (int attempt = 0; attempt < kPathAttempts; ++attempt) {
    const DWORD length = GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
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
  activationContext = INVALID_HANDLE_VALUE;
}

}  // namespace panelkit
