// RegQueryValueExW, RegSetValueExW, RegDeleteValueW, RegEnumValueW.
#include "registry/buffers.h"
#include "registry/open_key.h"
#include "winreg.h"

using namespace qvx::registry;

namespace {

// A null name and an empty one give the same empty view, so both address the key's unnamed value.
std::u16string_view ValueName(LPCWSTR name) { return name != nullptr ? std::u16string_view(name) : std::u16string_view(); }

// The open key of the handle when it grants `right`.
LONG KeyWith(HKEY hKey, REGSAM right, std::shared_ptr<OpenKey>* key) {
  // *key is filled in even when the right is missing, so callers must go by the result. The
  // comparison with the whole of `right` demands each of its bits.
  if (LONG result = ResolveKey(hKey, key); result != ERROR_SUCCESS) return result;
  return ((*key)->access & right) == right ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // namespace

extern "C" {

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
  // A buffer without a size cannot be filled; a size without a buffer is allowed.
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<OpenKey> key;
  if (LONG result = KeyWith(hKey, KEY_QUERY_VALUE, &key); result != ERROR_SUCCESS) return result;
  // The HKEY_USERS root holds no values, and this test must come before key->hive is used below.
  if (key->hive == nullptr) return ERROR_FILE_NOT_FOUND;
  std::unique_lock lock = LockKey(*key);
  if (LONG result = CheckAlive(*key); result != ERROR_SUCCESS) return result;
  ValueEntry value;
  if (LONG result = key->hive->FindValue(key->key, ValueName(lpValueName), &value); result != ERROR_SUCCESS)
    return result;
  // Set before the copy, so the caller learns the type even when the data does not fit.
  if (lpType != nullptr) *lpType = value.type;
  return CopyData(value.data, lpData, lpcbData) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  // Null data is accepted with a size of 0, for a value without data.
  if (lpData == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<OpenKey> key;
  if (LONG result = KeyWith(hKey, KEY_SET_VALUE, &key); result != ERROR_SUCCESS) return result;
  if (key->hive == nullptr) return ERROR_ACCESS_DENIED;
  std::unique_lock lock = LockKey(*key);
  // The handle's cached list is not touched here; CachedValues finds out for itself whether it
  // must read again.
  return key->hive->SetValue(key->key, ValueName(lpValueName), dwType, lpData, cbData);
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  std::shared_ptr<OpenKey> key;
  if (LONG result = KeyWith(hKey, KEY_SET_VALUE, &key); result != ERROR_SUCCESS) return result;
  if (key->hive == nullptr) return ERROR_FILE_NOT_FOUND;
  // Taken only after the hive was found to be present, so the lock here always owns a mutex.
  std::unique_lock lock = LockKey(*key);
  return key->hive->DeleteValue(key->key, ValueName(lpValueName));
}

LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                          LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<OpenKey> key;
  if (LONG result = KeyWith(hKey, KEY_QUERY_VALUE, &key); result != ERROR_SUCCESS) return result;
  std::unique_lock lock = LockKey(*key);
  const std::vector<ValueEntry>* values = nullptr;
  // Index 0 checks the hive's stamp and reads the list if needed. Index 1 and later keep using
  // that list until this process writes to the hive, so the indexes do not shift when another
  // process changes it.
  if (LONG result = CachedValues(*key, &values, dwIndex > 0); result != ERROR_SUCCESS) return result;
  if (dwIndex >= values->size()) return ERROR_NO_MORE_ITEMS;
  const ValueEntry& value = (*values)[dwIndex];
  if (lpType != nullptr) *lpType = value.type;
  // Both copies run before their results are joined. Calling them inside the && would skip
  // CopyData whenever the name did not fit.
  const bool nameFits = CopyName(value.name, lpValueName, lpcchValueName);
  const bool dataFits = CopyData(value.data, lpData, lpcbData);
  return nameFits && dataFits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

}  // extern "C"
