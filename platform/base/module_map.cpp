#include "base/module_map.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace qvx::base {

namespace {

struct MappedModule {
  HMODULE module;
  std::string path;  // absolute; the program's own path for the program
};

std::string ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

struct ModuleList {
  unsigned long long adds = 0, subs = 0;  // the dynamic linker's counts when the list was taken
  std::vector<MappedModule> modules;
};

// Every module mapped into the process, the program first (as the dynamic linker lists them). The
// list is taken again only when a module was mapped or unmapped since, which the dynamic linker's
// load and unload counts tell. Modules are looked up on every LoadLibrary, GetProcAddress and
// FreeLibrary.
std::vector<MappedModule> MappedModules() {
  static std::mutex mutex;
  static ModuleList cache;
  std::lock_guard lock(mutex);
  ModuleList current;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t size, void* data) {
        auto* list = static_cast<ModuleList*>(data);
        if (list->modules.empty() && size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs) {
          list->adds = info->dlpi_adds;
          list->subs = info->dlpi_subs;
          if (list->adds == cache.adds && list->subs == cache.subs && !cache.modules.empty()) return 1;
        }
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
          const bool program = list->modules.empty();
          std::string path = program ? ProgramPath() : std::string(info->dlpi_name != nullptr ? info->dlpi_name : "");
          std::error_code ec;
          if (!path.empty() && path.front() != '/')
            path = std::filesystem::absolute(path, ec).lexically_normal().string();
          // The module's handle is where its first segment is mapped, as dladdr reports it.
          const auto start = static_cast<uintptr_t>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
          list->modules.push_back({reinterpret_cast<HMODULE>(start & ~(page - 1)), std::move(path)});
          break;
        }
        return 0;
      },
      &current);
  if (current.modules.empty()) return cache.modules;
  cache = std::move(current);
  return cache.modules;
}
}  // namespace

HMODULE ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE ProgramModule() {
  const std::vector<MappedModule> modules = MappedModules();
  return modules.empty() ? nullptr : modules.front().module;
}

std::optional<std::string> ModulePath(HMODULE module) {
  if (module == nullptr) return std::nullopt;
  for (const MappedModule& mapped : MappedModules())
    if (mapped.module == module) return mapped.path;
  return std::nullopt;
}

HMODULE FindLoadedModule(const std::string& name) {
  const bool bare = name.find('/') == std::string::npos;
  for (const MappedModule& mapped : MappedModules()) {
    if (mapped.path.empty()) continue;
    if (bare ? std::filesystem::path(mapped.path).filename() == name : mapped.path == name) return mapped.module;
  }
  return nullptr;
}

void* FindModuleSymbol(HMODULE module, const char* name) {
  const std::vector<MappedModule> modules = MappedModules();
  const MappedModule* mapped = nullptr;
  for (const MappedModule& candidate : modules)
    if (candidate.module == module) mapped = &candidate;
  if (mapped == nullptr || mapped->path.empty()) return nullptr;
  const bool program = mapped == &modules.front();
  // RTLD_NOLOAD only finds what is already mapped; the reference it adds is given back at once.
  void* handle = dlopen(program ? nullptr : mapped->path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* symbol = dlsym(handle, name);
  dlclose(handle);
  // dlsym also searches the module's dependencies; only the module's own definition counts.
  return ModuleOfAddress(symbol) == module ? symbol : nullptr;
}

}  // namespace qvx::base
