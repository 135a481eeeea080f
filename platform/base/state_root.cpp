/*
 * Works out the folder that holds the platform's state, creates it, and names the current user.
 * Environment variables come before the account database, and one set to an empty string counts as
 * unset. StateRoot settles the path on its first call, and QvxGetStateRoot copies that same path
 * into a caller's buffer.
 */
#include "base/state_root.h"

#include "qvx_platform.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace qvx::base {

namespace {

std::filesystem::path ResolveRoot() {
  if (const char* root = std::getenv("QVX_ROOT"); root != nullptr && *root != '\0') return root;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
    return std::filesystem::path(data) / "qvx";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = getpwuid(geteuid());
    home = pw != nullptr ? pw->pw_dir : "/tmp";
  }
  return std::filesystem::path(home) / ".local" / "share" / "qvx";
}

}  // namespace

const std::filesystem::path& StateRoot() {
  // Initialised once, even when several threads call, so later changes to the environment have no
  // effect.
  static const std::filesystem::path root = [] {
    std::filesystem::path path = ResolveRoot();
    MakePrivateFolder(path);
    return path;
  }();
  return root;
}

void MakePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat info {};
  // lstat describes a final symbolic link itself, so a link in the folder's place fails S_ISDIR
  // and is left alone.
  if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 07777) != 0700)
    ::chmod(folder.c_str(), 0700);
}

std::string CurrentUserName() {
  if (const char* user = std::getenv("QVX_USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr) return pw->pw_name;
  return "user" + std::to_string(geteuid());
}

}  // namespace qvx::base

DECLSPEC_EXPORT DWORD WINAPI QvxGetStateRoot(char* pBuf, DWORD cbBuf) {
  const std::string root = qvx::base::StateRoot().string();
  // Counts the terminator and is returned even when nothing is copied, so a call with a null
  // buffer asks for the size.
  const DWORD needed = DWORD(root.size() + 1);
  if (pBuf != nullptr && cbBuf >= needed) std::copy(root.c_str(), root.c_str() + needed, pBuf);
  return needed;
}
