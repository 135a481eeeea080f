/*
 * Maps hive names to files in the registry folder and keeps the opened hives in one process-wide
 * table, so that callers asking for the same name share one Hive object. OpenHive checks the name,
 * then finds or adds the table entry under hivesMutex. ListHives reads the folder instead of the
 * table, so it also finds hives this process has not opened. OpenPresentHive joins the two: it
 * matches a name against the listing and opens the spelling found there.
 */
#include "registry/hive_set.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "base/state_root.h"
#include "registry/name_folding.h"
#include "base/unicode.h"
#include "winreg.h"

namespace qvx::registry {

namespace {

constexpr std::string_view kHiveSuffix = ".hive";

std::mutex hivesMutex;

std::map<std::u16string, std::shared_ptr<Hive>>& OpenHives() {
  static std::map<std::u16string, std::shared_ptr<Hive>> hives;
  return hives;
}

const std::filesystem::path& RegistryFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = qvx::base::StateRoot() / "registry";
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    return path;
  }();
  return folder;
}

// A hive name becomes a file name, so it must be one plain name (and well-formed text, so that
// names and files correspond one to one).
bool IsHiveName(std::string_view name) {
  // The explicit length 3 keeps the NUL among the forbidden characters; without it the view would
  // end before the NUL.
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

// On success *error is left as it was, so callers test the pointer and not the code.
std::shared_ptr<Hive> OpenHive(std::u16string_view name, LONG* error) {
  const std::string fileName = qvx::base::ToUtf8(name);
  // The round trip rejects a name that the conversion would alter, since two different names could
  // otherwise lead to the same file.
  if (qvx::base::FromUtf8(fileName) != name || !IsHiveName(fileName)) {
    *error = ERROR_INVALID_NAME;
    return nullptr;
  }
  // Held from the lookup to the insertion, so two threads cannot each make a Hive for one name.
  std::lock_guard lock(hivesMutex);
  auto& hives = OpenHives();
  if (auto found = hives.find(std::u16string(name)); found != hives.end()) return found->second;
  auto hive = std::make_shared<Hive>(RegistryFolder() / (fileName + std::string(kHiveSuffix)));
  {
    // The hive enters the table only once its stamp could be read; after a failure nothing is kept
    // and the next call starts afresh.
    std::unique_lock hiveLock = hive->Lock();
    HiveStamp stamp;
    if (LONG result = hive->Stamp(&stamp); result != ERROR_SUCCESS) {
      *error = result;
      return nullptr;
    }
  }
  hives.emplace(std::u16string(name), hive);
  return hive;
}

std::vector<std::u16string> ListHives() {
  std::vector<std::u16string> users;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(RegistryFolder(), ec)) {
    const std::string file = entry.path().filename().string();
    // A file called just ".hive" is skipped too, as its stem would be empty.
    if (file.size() <= kHiveSuffix.size() || !file.ends_with(kHiveSuffix)) continue;
    const std::string stem = file.substr(0, file.size() - kHiveSuffix.size());
    const std::u16string name = qvx::base::FromUtf8(stem);
    // The default hive is left out here because it is put in front after the sort, whether or not
    // its file exists.
    if (qvx::base::ToUtf8(name) == stem && IsHiveName(stem) && name != kDefaultHive) users.push_back(name);
  }
  std::sort(users.begin(), users.end());
  users.insert(users.begin(), kDefaultHive);
  return users;
}

std::shared_ptr<Hive> OpenPresentHive(std::u16string_view name, LONG* error) {
  for (const std::u16string& present : ListHives())
    if (NamesEqual(present, name)) return OpenHive(present, error);
  *error = ERROR_FILE_NOT_FOUND;
  return nullptr;
}

}  // namespace qvx::registry
