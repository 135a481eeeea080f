// Deleting a key below an open key, under the rule of the function asked.
#pragma once

#include "registry/hive.h"
#include "winreg.h"

namespace qvx::registry {

// `subKey` empty: the key of the handle itself. Neither a hive's root nor HKEY_USERS and its hives
// can be deleted (ERROR_ACCESS_DENIED).
LONG DeleteKeyBelow(HKEY hKey, LPCWSTR subKey, DeleteRule rule);

}  // namespace qvx::registry
