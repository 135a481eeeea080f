/*
 * Turns handles into OpenKey objects and paths into keys, and keeps the lists that enumerations
 * read. A caller resolves the handle, takes LockKey and, still holding it, asks for the cached
 * lists or checks that the key is alive. OpenPath takes the hive's lock itself, so its caller must
 * not hold it. The hive's stamp ties this together: while it is unchanged, the key still exists
 * and a list read under it still holds. An OpenKey without a hive is the HKEY_USERS root and has
 * no stamp to compare.
 */
#include "registry/open_key.h"

#include "base/handle_table.h"
#include "base/unicode.h"
#include "registry/current_user.h"
#include "registry/hive_set.h"

namespace qvx::registry {

namespace {

constexpr size_t kMaxKeyNameLength = 255;

constexpr base::HandleTable<OpenKey> kHandles(base::HandleKind::kRegistryKey);

uintptr_t Value(HKEY handle) { return reinterpret_cast<uintptr_t>(handle); }

// The hive's stamp now; verifies first that the key still exists when the hive has changed.
LONG Refresh(OpenKey& key, HiveStamp* now) {
  if (LONG result = key.hive->Stamp(now); result != ERROR_SUCCESS) return result;
  if (*now == key.aliveAt) return ERROR_SUCCESS;
  bool exists = false;
  if (LONG result = key.hive->KeyExists(key.key, &exists); result != ERROR_SUCCESS) return result;
  if (!exists) return ERROR_KEY_DELETED;
  // Moved forward only after the key was found, so a failed check is made again on the next call.
  key.aliveAt = *now;
  return ERROR_SUCCESS;
}

}  // namespace

// A predefined root gets a new OpenKey on each call, with full access and empty caches that last
// no longer than the caller's pointer. Other handles share the object stored in the table, and
// with it the cached lists.
LONG ResolveKey(HKEY handle, std::shared_ptr<OpenKey>* key) {
  if (handle == HKEY_CURRENT_USER) {
    LONG error = ERROR_SUCCESS;
    std::shared_ptr<Hive> hive = OpenHive(qvx::base::FromUtf8(CurrentUserHive()), &error);
    if (hive == nullptr) return error;
    *key = std::make_shared<OpenKey>(OpenKey{.hive = std::move(hive), .access = KEY_ALL_ACCESS});
    return ERROR_SUCCESS;
  }
  if (handle == HKEY_USERS) {
    *key = std::make_shared<OpenKey>(OpenKey{.access = KEY_ALL_ACCESS});
    return ERROR_SUCCESS;
  }
  std::shared_ptr<OpenKey> found = kHandles.Find(Value(handle));
  if (found == nullptr) return ERROR_INVALID_HANDLE;
  *key = std::move(found);
  return ERROR_SUCCESS;
}

HKEY AddHandle(std::shared_ptr<OpenKey> key) { return reinterpret_cast<HKEY>(kHandles.Add(std::move(key))); }

bool RemoveHandle(HKEY handle) { return kHandles.Remove(Value(handle)) != nullptr; }

std::unique_lock<std::mutex> LockKey(OpenKey& key) {
  // A default-made unique_lock owns no mutex, so callers can treat both cases alike.
  return key.hive != nullptr ? key.hive->Lock() : std::unique_lock<std::mutex>();
}

LONG CheckAlive(OpenKey& key) {
  if (key.hive == nullptr) return ERROR_SUCCESS;
  HiveStamp now;
  return Refresh(key, &now);
}

LONG CachedValues(OpenKey& key, const std::vector<ValueEntry>** values, bool continuing) {
  *values = &key.values;
  if (key.hive == nullptr) return ERROR_SUCCESS;
  // This shortcut comes before Refresh, so it neither reads the stamp nor checks that the key
  // still exists. It holds only if a list was read before and this process has not written to the
  // hive since.
  if (continuing && key.valuesAt && key.valuesAt->ownWrites == key.hive->OwnWrites()) return ERROR_SUCCESS;
  HiveStamp now;
  if (LONG result = Refresh(key, &now); result != ERROR_SUCCESS) return result;
  if (key.valuesAt == now) return ERROR_SUCCESS;
  // Cleared before the read, so that after a failed ListValues the next call does not take the
  // list for current.
  key.valuesAt.reset();
  if (LONG result = key.hive->ListValues(key.key, &key.values); result != ERROR_SUCCESS) return result;
  key.valuesAt = now;
  return ERROR_SUCCESS;
}

LONG CachedSubkeys(OpenKey& key, const std::vector<SubkeyEntry>** subkeys) {
  *subkeys = &key.subkeys;
  if (key.hive == nullptr) {
    // The hive names have no common stamp, so this list is built anew on every call.
    key.subkeys.clear();
    for (std::u16string& name : ListHives()) key.subkeys.push_back(SubkeyEntry{std::move(name)});
    return ERROR_SUCCESS;
  }
  HiveStamp now;
  if (LONG result = Refresh(key, &now); result != ERROR_SUCCESS) return result;
  if (key.subkeysAt == now) return ERROR_SUCCESS;
  key.subkeysAt.reset();
  if (LONG result = key.hive->ListSubkeys(key.key, &key.subkeys); result != ERROR_SUCCESS) return result;
  key.subkeysAt = now;
  return ERROR_SUCCESS;
}

LONG SplitPath(LPCWSTR path, std::vector<std::u16string>* names) {
  names->clear();
  if (path == nullptr) return ERROR_SUCCESS;
  std::u16string_view rest(path);
  while (!rest.empty()) {
    const size_t end = rest.find(u'\\');
    const std::u16string_view name = rest.substr(0, end);
    // "A\B\" gives A and B, as nothing is left after the last backslash. "A\\B" and "\A" both meet
    // an empty name and fail, with the names before it already in the list.
    if (name.empty() || name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names->emplace_back(name);
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
  }
  return ERROR_SUCCESS;
}

LONG OpenPath(OpenKey& base, const std::vector<std::u16string>& path, bool create, REGSAM access,
              std::shared_ptr<OpenKey>* opened, bool* created) {
  *created = false;
  auto target = std::make_shared<OpenKey>(OpenKey{.hive = base.hive, .key = base.key, .access = access});
  auto first = path.begin();
  if (base.hive == nullptr) {
    if (path.empty()) {
      *opened = std::move(target);
      return ERROR_SUCCESS;
    }
    // Below the HKEY_USERS root the first name picks a hive; hives are not made from here.
    LONG error = ERROR_SUCCESS;
    target->hive = OpenPresentHive(*first++, &error);
    // A missing hive is reported as a refusal when the caller wanted to create it.
    if (target->hive == nullptr) return create && error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : error;
    target->key = kRootKey;
  }
  const std::vector<std::u16string> rest(first, path.end());
  // One lock covers the search and the creation, so no other thread holding this hive's lock can
  // come between them. When `base` has a hive it is this same one, which gives CheckAlive the lock
  // it needs.
  std::unique_lock lock = target->hive->Lock();
  if (LONG result = CheckAlive(base); result != ERROR_SUCCESS) return result;
  LONG result = target->hive->FindPath(target->key, rest, &target->key);
  if (result == ERROR_FILE_NOT_FOUND && create) {
    // The right is asked for only when something is missing, so a create call on an existing key
    // succeeds without it.
    if ((base.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    // Starts from target->key with the whole path again, which relies on FindPath leaving that key
    // alone when it finds nothing.
    result = target->hive->CreatePath(target->key, rest, &target->key, created);
  }
  if (result != ERROR_SUCCESS) return result;
  *opened = std::move(target);
  return ERROR_SUCCESS;
}

}  // namespace qvx::registry
