/*
 * Resolves the handle, opens the key below it and has the hive delete that key under the given
 * rule, after refusing the roots.
 */
#include "registry/key_deletion.h"

#include "registry/open_key.h"

namespace qvx::registry {

LONG DeleteKeyBelow(HKEY hKey, LPCWSTR subKey, DeleteRule rule) {
  std::shared_ptr<OpenKey> base;
  if (LONG result = ResolveKey(hKey, &base); result != ERROR_SUCCESS) return result;
  std::vector<std::u16string> path;
  if (LONG result = SplitPath(subKey, &path); result != ERROR_SUCCESS) return result;
  std::shared_ptr<OpenKey> target;
  bool created = false;
  if (LONG result = OpenPath(*base, path, false, 0, &target, &created); result != ERROR_SUCCESS) return result;
  // An empty path on HKEY_CURRENT_USER, for example, ends at kRootKey and is refused here.
  if (target->hive == nullptr || target->key == kRootKey) return ERROR_ACCESS_DENIED;
  // OpenPath has released its own lock by now, so the deletion takes the lock again.
  std::unique_lock lock = target->hive->Lock();
  return target->hive->DeleteKey(target->key, rule);
}

}  // namespace qvx::registry
