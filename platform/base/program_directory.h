// The directory of the running program, where its companion programs and modules live.
#pragma once

#include <filesystem>

namespace qvx::base {

const std::filesystem::path& ProgramDirectory();

}  // namespace qvx::base
