/*
 * Keeps a per-thread override of the current user's hive; each scope saves the previous one and
 * restores it, so scopes must end in reverse order of creation.
 */
#include "registry/current_user.h"

#include <utility>

#include "base/state_root.h"

namespace qvx::registry {

namespace {
thread_local std::optional<std::string> currentHiveOverride;
}

ScopedCurrentUser::ScopedCurrentUser(std::string hiveName) : previous_(std::move(currentHiveOverride)) {
  currentHiveOverride = std::move(hiveName);
}

ScopedCurrentUser::~ScopedCurrentUser() { currentHiveOverride = std::move(previous_); }

std::string CurrentUserHive() {
  return currentHiveOverride ? *currentHiveOverride : qvx::base::CurrentUserName();
}

}  // namespace qvx::registry
