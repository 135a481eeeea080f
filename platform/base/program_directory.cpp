/*
 * Reads the running program's directory from /proc/self/exe once and keeps it; failure leaves an
 * empty path.
 */
#include "base/program_directory.h"

namespace qvx::base {

const std::filesystem::path& ProgramDirectory() {
  static const std::filesystem::path directory = [] {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  }();
  return directory;
}

}  // namespace qvx::base
