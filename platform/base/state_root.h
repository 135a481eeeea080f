// Where the platform keeps its state, and who the current user is. Internal to the platform.
#pragma once

#include <filesystem>
#include <string>

namespace qvx::base {

// $QVX_ROOT, else $XDG_DATA_HOME/qvx, else ~/.local/share/qvx. Created (mode 0700) on first use.
const std::filesystem::path& StateRoot();

// Makes the folder (with its parents) when missing, and keeps it the user's alone (0700): a folder
// of the state root made wider by hand or by an older version is tightened, as a new one is made.
// A folder that belongs to someone else is left as it is.
void MakePrivateFolder(const std::filesystem::path& folder);

// The user the process runs as: $QVX_USER when set (lets tests act as several users), else the
// account name of the effective user id.
std::string CurrentUserName();

}  // namespace qvx::base
