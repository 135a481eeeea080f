// The compiled resources as a resource directory, and the C++ source that carries it.
#pragma once

#include <string>
#include <vector>

#include "script.h"

namespace rescomp {

std::vector<uint8_t> BuildDirectory(const Script& script);

// A source file defining the exported directory symbol in the resource section.
std::string DirectorySource(const std::vector<uint8_t>& directory, const std::string& scriptName);

}  // namespace rescomp
