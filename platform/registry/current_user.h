// Which hive HKEY_CURRENT_USER opens on the calling thread. Internal to the platform: the spooler
// runs driver and printer events as itself, whose HKEY_CURRENT_USER is the default user's hive.
#pragma once

#include <optional>
#include <string>

namespace qvx::registry {

// While alive, HKEY_CURRENT_USER on the calling thread opens hive `hiveName` (".DEFAULT" or a
// user name) instead of the current user's. Nests: the previous choice returns on destruction.
// Handles opened under it stay bound to the hive they were opened in.
class ScopedCurrentUser {
 public:
  explicit ScopedCurrentUser(std::string hiveName);
  ~ScopedCurrentUser();
  ScopedCurrentUser(const ScopedCurrentUser&) = delete;
  ScopedCurrentUser& operator=(const ScopedCurrentUser&) = delete;

 private:
  std::optional<std::string> previous_;
};

// The hive HKEY_CURRENT_USER opens on the calling thread right now.
std::string CurrentUserHive();

}  // namespace qvx::registry
