// Files of the state root that the platform keeps only to save work and can always make again (a
// compiled printer description, remembered font choices). Internal to the platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx::base {

// The file's bytes; empty when it cannot be read.
std::string ReadCacheFile(const std::filesystem::path& file);

// Written whole under a name of its own, then renamed over the file, so that a reader never sees
// half of it. Not synced, and a failure is not reported: losing the file only costs making it again.
void ReplaceCacheFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace qvx::base
