// RegOpenKeyExW, RegCreateKeyExW, RegCloseKey, the subkey enumeration, RegQueryInfoKeyW, RegDeleteKeyW.
#include <algorithm>

#include "registry/buffers.h"
#include "registry/key_deletion.h"
#include "registry/open_key.h"
#include "winreg.h"

using namespace qvx::registry;

namespace {

// The handle's own rights; the view flags only choose a view, which this registry has one of.
REGSAM Rights(REGSAM desired) { return desired & ~REGSAM(KEY_WOW64_32KEY | KEY_WOW64_64KEY); }

// Opening and creating share this path: resolve the handle, split the path, open the key, and only
// then add a handle. Any failure therefore leaves *phkResult untouched and no handle to close.
LONG OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, bool create, REGSAM samDesired, PHKEY phkResult, bool* created) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<OpenKey> base;
  if (LONG result = ResolveKey(hKey, &base); result != ERROR_SUCCESS) return result;
  std::vector<std::u16string> path;
  if (LONG result = SplitPath(lpSubKey, &path); result != ERROR_SUCCESS) return result;
  std::shared_ptr<OpenKey> opened;
  if (LONG result = OpenPath(*base, path, create, Rights(samDesired), &opened, created); result != ERROR_SUCCESS)
    return result;
  *phkResult = AddHandle(std::move(opened));
  return ERROR_SUCCESS;
}

// Splits the 64-bit time into its two halves: 0x0000000200000001 gives low 1 and high 2. A null
// `time` means the caller did not ask for it.
void SetFileTime(PFILETIME time, int64_t value) {
  if (time == nullptr) return;
  time->dwLowDateTime = DWORD(uint64_t(value));
  time->dwHighDateTime = DWORD(uint64_t(value) >> 32);
}

// Every key reports an empty class. The terminating NUL is written only when the buffer has room
// for at least one character, and the length comes back as 0.
void SetClass(LPWSTR lpClass, LPDWORD lpcchClass) {
  if (lpcchClass == nullptr) return;
  if (lpClass != nullptr && *lpcchClass > 0) lpClass[0] = u'\0';
  *lpcchClass = 0;
}

// A null `out` marks a figure the caller did not ask for.
void Store(LPDWORD out, size_t value) {
  if (out != nullptr) *out = DWORD(value);
}

}  // namespace

extern "C" {

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  // Needed only to satisfy OpenOrCreate; without `create` it stays false.
  bool created = false;
  return OpenOrCreate(hKey, lpSubKey, false, samDesired, phkResult, &created);
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                            const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  bool created = false;
  const LONG result = OpenOrCreate(hKey, lpSubKey, true, samDesired, phkResult, &created);
  // The disposition is written on success only, so after a failure the caller's variable keeps its
  // old value.
  if (result == ERROR_SUCCESS && lpdwDisposition != nullptr)
    *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return result;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
  // The predefined roots have no entry in the handle table, so closing them does nothing and
  // succeeds.
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_USERS) return ERROR_SUCCESS;
  return RemoveHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                          LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  std::shared_ptr<OpenKey> key;
  if (LONG result = ResolveKey(hKey, &key); result != ERROR_SUCCESS) return result;
  if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
  if ((key->access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
  // Held until the name is copied, because `subkeys` points into the cache of the OpenKey, which
  // another thread using the same handle could refill.
  std::unique_lock lock = LockKey(*key);
  const std::vector<SubkeyEntry>* subkeys = nullptr;
  if (LONG result = CachedSubkeys(*key, &subkeys); result != ERROR_SUCCESS) return result;
  // This is the normal end of an enumeration: with three subkeys, indexes 0 to 2 succeed and 3
  // stops. A key without subkeys stops at 0.
  if (dwIndex >= subkeys->size()) return ERROR_NO_MORE_ITEMS;
  const SubkeyEntry& subkey = (*subkeys)[dwIndex];
  // Class and time are filled in before the name is copied, so they are set even when the call
  // ends in ERROR_MORE_DATA.
  SetClass(lpClass, lpcchClass);
  SetFileTime(lpftLastWriteTime, subkey.writeTime);
  return CopyName(subkey.name, lpName, lpcchName) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

LONG WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  // The count passed by address is this function's own copy, so no length gets back to the caller.
  return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                             LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                             LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                             PFILETIME lpftLastWriteTime) {
  std::shared_ptr<OpenKey> key;
  if (LONG result = ResolveKey(hKey, &key); result != ERROR_SUCCESS) return result;
  if ((key->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  std::unique_lock lock = LockKey(*key);
  const std::vector<SubkeyEntry>* subkeys = nullptr;
  const std::vector<ValueEntry>* values = nullptr;
  // Every read that can fail comes before the first store, so an error leaves all the caller's
  // variables unchanged. Both lists and the write time are taken under one lock and thus belong
  // together as far as this process's threads are concerned.
  if (LONG result = CachedSubkeys(*key, &subkeys); result != ERROR_SUCCESS) return result;
  if (LONG result = CachedValues(*key, &values); result != ERROR_SUCCESS) return result;
  int64_t written = 0;
  // The HKEY_USERS root has no hive to ask, so its time stays 0.
  if (key->hive != nullptr)
    if (LONG result = key->hive->WriteTime(key->key, &written); result != ERROR_SUCCESS) return result;

  // Name lengths leave out the terminating NUL: if the longest name is "Colors" the result is 6,
  // and a buffer for it needs 7 characters. Empty lists leave the maxima at 0.
  size_t longestSubkey = 0, longestName = 0, longestData = 0;
  for (const SubkeyEntry& subkey : *subkeys) longestSubkey = std::max(longestSubkey, subkey.name.size());
  for (const ValueEntry& value : *values) {
    longestName = std::max(longestName, value.name.size());
    longestData = std::max(longestData, value.data.size());
  }
  SetClass(lpClass, lpcchClass);
  Store(lpcSubKeys, subkeys->size());
  Store(lpcbMaxSubKeyLen, longestSubkey);
  Store(lpcbMaxClassLen, 0);
  Store(lpcValues, values->size());
  Store(lpcbMaxValueNameLen, longestName);
  Store(lpcbMaxValueLen, longestData);
  Store(lpcbSecurityDescriptor, 0);
  SetFileTime(lpftLastWriteTime, written);
  return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  // DeleteKeyBelow would take null as the handle's own key, so null is turned away here. An empty
  // string still passes and does mean that key.
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  return DeleteKeyBelow(hKey, lpSubKey, DeleteRule::IfNoSubkeys);
}

}  // extern "C"
