// Loading modules by path, with the attach and detach notifications of their DllMain.
#include <dlfcn.h>
#include <link.h>
#include <winbase.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "base/module_map.h"
#include "base/module_resources.h"
#include "base/program_directory.h"
#include "base/unicode.h"

namespace {

using DllMainProc = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

struct LoadedModule {
  void* handle;
  unsigned loads;
  bool notified;  // DllMain saw the attach, so it will see the detach
};

// Modules loaded through LoadLibrary, with their load counts. The lock is held while DllMain
// runs, as the loader lock is on the platform; it is recursive so DllMain may load modules.
struct ModuleTable {
  std::recursive_mutex lock;
  std::map<HMODULE, LoadedModule> modules;
};

ModuleTable& Table() {
  static ModuleTable table;
  return table;
}

void Notify(HMODULE module, DWORD reason) {
  if (auto entry = reinterpret_cast<DllMainProc>(qvx::base::FindModuleSymbol(module, "DllMain")))
    entry(module, reason, nullptr);
}

// Bare names are looked for beside the running program first, then where the dynamic linker
// looks; names with a directory are used as they are, made absolute.
std::string ResolveModulePath(const std::string& name) {
  std::error_code ec;
  if (name.find('/') != std::string::npos)
    return std::filesystem::absolute(name, ec).lexically_normal().string();
  const std::filesystem::path beside = qvx::base::ProgramDirectory() / name;
  if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
  return name;
}

// The running program is a module like the others: loading it by its path gives the program's own
// handle, as on the platform (dlopen refuses to map a program a second time).
bool IsRunningProgram(const std::string& path) {
  std::error_code ec;
  return std::filesystem::equivalent(path, "/proc/self/exe", ec);
}

}  // namespace

extern "C" HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  constexpr DWORD kKnownFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH;
  if (lpLibFileName == nullptr || *lpLibFileName == 0 || hFile != nullptr || (dwFlags & ~kKnownFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string path = ResolveModulePath(qvx::base::ToUtf8(lpLibFileName));
  ModuleTable& table = Table();
  std::lock_guard guard(table.lock);
  void* handle = dlopen(IsRunningProgram(path) ? nullptr : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  link_map* map = nullptr;
  HMODULE module = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) module = qvx::base::ModuleOfAddress(map->l_ld);
  if (module == nullptr) {
    dlclose(handle);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto [it, first] = table.modules.try_emplace(module, LoadedModule{handle, 0, false});
  ++it->second.loads;
  if (!first) {
    dlclose(handle);  // the table's first reference keeps it mapped
    return module;
  }
  if ((dwFlags & DONT_RESOLVE_DLL_REFERENCES) != 0) return module;
  auto entry = reinterpret_cast<DllMainProc>(qvx::base::FindModuleSymbol(module, "DllMain"));
  if (entry == nullptr) return module;
  it->second.notified = true;
  if (entry(module, DLL_PROCESS_ATTACH, nullptr) == FALSE) {
    // A module that refuses to attach is detached and unloaded again, as on the platform.
    entry(module, DLL_PROCESS_DETACH, nullptr);
    table.modules.erase(it);
    dlclose(handle);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return module;
}

extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

extern "C" BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  ModuleTable& table = Table();
  std::lock_guard guard(table.lock);
  const auto it = table.modules.find(hLibModule);
  if (it == table.modules.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (--it->second.loads != 0) return TRUE;
  if (it->second.notified) Notify(hLibModule, DLL_PROCESS_DETACH);
  void* handle = it->second.handle;
  table.modules.erase(it);
  qvx::base::ForgetModuleResources(hLibModule);
  dlclose(handle);
  return TRUE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Exports are found by name only; ordinals do not exist here.
  if (hModule == nullptr || lpProcName == nullptr || IS_INTRESOURCE(lpProcName)) {
    SetLastError(hModule == nullptr ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = qvx::base::FindModuleSymbol(hModule, lpProcName);
  if (symbol == nullptr) SetLastError(qvx::base::ModulePath(hModule) ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}
