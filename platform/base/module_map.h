// Which module of the process an address or handle belongs to. A module handle is the address
// where the module's image begins, so every address inside a module maps back to its handle.
#pragma once

#include <windef.h>

#include <optional>
#include <string>

namespace qvx::base {

// The module that contains address, or nullptr.
HMODULE ModuleOfAddress(const void* address);

// The running program's module.
HMODULE ProgramModule();

// The absolute path of a module's file, or nothing when no module of the process starts there.
std::optional<std::string> ModulePath(HMODULE module);

// The loaded module whose file has this absolute path or, for a bare name, this file name.
HMODULE FindLoadedModule(const std::string& name);

// A symbol that module itself defines (not one of its dependencies), or nullptr.
void* FindModuleSymbol(HMODULE module, const char* name);

}  // namespace qvx::base
