// Open keys and their handles, in the process's handle space. The predefined roots resolve on
// every call, HKEY_CURRENT_USER to the calling thread's current-user hive.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "registry/hive.h"
#include "winreg.h"

namespace qvx::registry {

struct OpenKey {
  std::shared_ptr<Hive> hive;  // null for the root of HKEY_USERS, whose subkeys are the hives
  KeyId key = kRootKey;
  REGSAM access = 0;

  // What this handle last read of its key, valid while the hive's stamp is unchanged; it lets an
  // enumeration by index serve index i + 1 without reading the key again. Guarded by the hive's lock.
  HiveStamp aliveAt;
  std::optional<HiveStamp> valuesAt;
  std::vector<ValueEntry> values;
  std::optional<HiveStamp> subkeysAt;
  std::vector<SubkeyEntry> subkeys;
};

// The open key of a handle: ERROR_INVALID_HANDLE for anything not a predefined root or open handle.
LONG ResolveKey(HKEY handle, std::shared_ptr<OpenKey>* key);
HKEY AddHandle(std::shared_ptr<OpenKey> key);
// False when the handle is not open.
bool RemoveHandle(HKEY handle);

// Holds the key's hive for one operation (nothing for the HKEY_USERS root).
std::unique_lock<std::mutex> LockKey(OpenKey& key);
// With the lock held: ERROR_KEY_DELETED once the key is gone.
LONG CheckAlive(OpenKey& key);
// With the lock held: the key's values or subkeys, read again only when the hive has changed.
// `continuing` (an enumeration past its first index) looks only for this process's own changes:
// the list read when the enumeration began stays until then, so an enumeration costs one check of
// the hive, not one per index.
LONG CachedValues(OpenKey& key, const std::vector<ValueEntry>** values, bool continuing = false);
LONG CachedSubkeys(OpenKey& key, const std::vector<SubkeyEntry>** subkeys);

// Splits a subkey path at backslashes; null or empty is the key itself, a trailing backslash is
// allowed. ERROR_INVALID_PARAMETER for an empty or over-long name inside the path.
LONG SplitPath(LPCWSTR path, std::vector<std::u16string>* names);

// Opens (or, with `create`, creates) the key at `path` below `base`, with `access`.
LONG OpenPath(OpenKey& base, const std::vector<std::u16string>& path, bool create, REGSAM access,
              std::shared_ptr<OpenKey>* opened, bool* created);

}  // namespace qvx::registry
