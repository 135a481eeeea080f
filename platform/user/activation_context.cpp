// Activation contexts: a module's description of the shared components its windows use. They are
// accepted and kept, with the manifest they name when the module has it; the controls a window
// gets are always the platform's current ones, whichever context is active.
#include <winbase.h>
#include <winerror.h>
#include <winuser.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "base/module_resources.h"
#include "base/unicode.h"

namespace {

struct Context {
  std::vector<unsigned char> manifest;
  int references = 1;
};

struct Registry {
  std::mutex lock;
  std::map<uintptr_t, Context> contexts;
  // Two above a multiple of four: never a value of the handle space or of a property sheet page.
  uintptr_t next = 0x7E000002;
};

Registry& Contexts() {
  static Registry registry;
  return registry;
}

// The contexts activated on this thread, newest last, each with its cookie.
thread_local std::vector<std::pair<ULONG_PTR, HANDLE>> active;
thread_local ULONG_PTR nextCookie = 1;

bool Known(HANDLE context) {
  Registry& registry = Contexts();
  std::lock_guard guard(registry.lock);
  return registry.contexts.count(reinterpret_cast<uintptr_t>(context)) != 0;
}

std::vector<unsigned char> ManifestOf(const ACTCTXW& description) {
  const ULONG_PTR name = (description.dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) != 0 &&
                                 IS_INTRESOURCE(description.lpResourceName)
                             ? reinterpret_cast<ULONG_PTR>(description.lpResourceName)
                             : 1;
  if ((description.dwFlags & ACTCTX_FLAG_HMODULE_VALID) != 0) {
    const std::optional<qvx::base::ResourceDirectory> directory = qvx::base::LoadedModuleResources(description.hModule);
    if (!directory) return {};
    const auto bytes = qvx::base::FindResourceBytes(*directory, 24, static_cast<uint32_t>(name));
    return bytes ? std::vector<unsigned char>(bytes->data, bytes->data + bytes->size) : std::vector<unsigned char>{};
  }
  DWORD error = 0;
  const std::vector<unsigned char> section =
      qvx::base::ReadResourceSection(qvx::base::ToUtf8(description.lpSource), &error);
  const qvx::base::ResourceDirectory directory(section.data(), section.size());
  if (!directory.valid()) return {};
  const auto bytes = qvx::base::FindResourceBytes(directory, 24, static_cast<uint32_t>(name));
  return bytes ? std::vector<unsigned char>(bytes->data, bytes->data + bytes->size) : std::vector<unsigned char>{};
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx) {
  if (pActCtx == nullptr || pActCtx->cbSize < offsetof(ACTCTXW, lpResourceName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool byModule = (pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) != 0 && pActCtx->cbSize >= sizeof(ACTCTXW);
  if (!byModule) {
    std::error_code error;
    if (pActCtx->lpSource == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    if (!std::filesystem::is_regular_file(qvx::base::ToUtf8(pActCtx->lpSource), error)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  Context context;
  context.manifest = ManifestOf(*pActCtx);
  Registry& registry = Contexts();
  std::lock_guard guard(registry.lock);
  const uintptr_t value = registry.next;
  registry.next += 4;
  registry.contexts.emplace(value, std::move(context));
  return reinterpret_cast<HANDLE>(value);
}

void WINAPI AddRefActCtx(HANDLE hActCtx) {
  Registry& registry = Contexts();
  std::lock_guard guard(registry.lock);
  const auto found = registry.contexts.find(reinterpret_cast<uintptr_t>(hActCtx));
  if (found != registry.contexts.end()) ++found->second.references;
}

void WINAPI ReleaseActCtx(HANDLE hActCtx) {
  Registry& registry = Contexts();
  std::lock_guard guard(registry.lock);
  const auto found = registry.contexts.find(reinterpret_cast<uintptr_t>(hActCtx));
  if (found != registry.contexts.end() && --found->second.references == 0) registry.contexts.erase(found);
}

BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
  if (lpCookie == nullptr || (hActCtx != nullptr && !Known(hActCtx))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpCookie = nextCookie++;
  active.emplace_back(*lpCookie, hActCtx);
  return TRUE;
}

// Only the newest activation may be undone; another cookie is refused and changes nothing.
BOOL WINAPI DeactivateActCtx(DWORD /*dwFlags*/, ULONG_PTR ulCookie) {
  if (active.empty() || active.back().first != ulCookie) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  active.pop_back();
  return TRUE;
}

BOOL WINAPI GetCurrentActCtx(HANDLE* lphActCtx) {
  if (lphActCtx == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lphActCtx = active.empty() ? nullptr : active.back().second;
  if (*lphActCtx != nullptr) AddRefActCtx(*lphActCtx);
  return TRUE;
}

}  // extern "C"
