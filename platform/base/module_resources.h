// The resource directory of a loaded module, and of a module file on disk.
#pragma once

#include <windef.h>

#include <optional>
#include <string>
#include <vector>

#include "base/resource_format.h"

namespace qvx::base {

// The directory compiled into a loaded module (nullptr: the program), or nothing when it has none.
std::optional<ResourceDirectory> LoadedModuleResources(HMODULE module);
// Drops what LoadedModuleResources remembers of a module that is being unloaded.
void ForgetModuleResources(HMODULE module);

// One resource's bytes inside a directory, found by type and name.
struct ResourceBytes {
  const unsigned char* data;
  uint32_t size;
};
std::optional<ResourceBytes> FindResourceBytes(const ResourceDirectory& directory, uint32_t type, uint32_t name);

// The bytes of the resource section of an ELF module file, read without loading it. Empty with
// *error set (ERROR_FILE_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND, ...) when the file cannot be
// read or has no resources.
std::vector<unsigned char> ReadResourceSection(const std::string& path, DWORD* error);

}  // namespace qvx::base
