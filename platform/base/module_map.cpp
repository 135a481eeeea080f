#include "base/module_map.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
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

// Every module mapped into the process, the program first (as the dynamic linker lists them).
std::vector<MappedModule> MappedModules() {
  std::vector<MappedModule> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* list = static_cast<std::vector<MappedModule>*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
          const auto* start = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
          const bool program = list->empty();
          std::string path = program ? ProgramPath() : std::string(info->dlpi_name != nullptr ? info->dlpi_name : "");
          std::error_code ec;
          if (!path.empty() && path.front() != '/')
            path = std::filesystem::absolute(path, ec).lexically_normal().string();
          list->push_back({ModuleOfAddress(start), std::move(path)});
          break;
        }
        return 0;
      },
      &modules);
  return modules;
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
