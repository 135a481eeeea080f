// The first-use copy: a user who has no settings for a driver yet starts from the default user's.
#include <winreg.h>

#include <memory>
#include <new>

#include "driver_settings_key.h"
#include "watermark_store.h"

namespace panelkit {

namespace {

HKEY OpenForRead(HKEY parent, const WCHAR* path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(parent, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

struct KeyShape {
  DWORD values = 0;
  DWORD longestName = 0;  // characters, without terminator
  DWORD longestData = 0;  // bytes
};

bool QueryShape(HKEY key, KeyShape& shape) {
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &shape.values,
                          &shape.longestName, &shape.longestData, nullptr, nullptr) == ERROR_SUCCESS;
}

// Copies every value of from into to, last index first, each with its own type and size; stops at
// the first enumeration or write that fails. The number of values copied.
DWORD CopyValues(HKEY from, HKEY to) {
  KeyShape shape;
  if (!QueryShape(from, shape) || shape.values == 0 || shape.longestName == 0) return 0;
  const DWORD nameCapacity = shape.longestName + 1;
  std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[nameCapacity]);
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[shape.longestData == 0 ? 1 : shape.longestData]);
  if (!name || !data) return 0;
  DWORD copied = 0;
  for (DWORD index = shape.values; index-- > 0;) {
    DWORD nameLength = nameCapacity;
    DWORD type = 0;
    DWORD size = shape.longestData;
    if (RegEnumValueW(from, index, name.get(), &nameLength, nullptr, &type, data.get(), &size) != ERROR_SUCCESS ||
        RegSetValueExW(to, name.get(), 0, type, data.get(), size) != ERROR_SUCCESS)
      break;
    ++copied;
  }
  return copied;
}

}  // namespace

bool CopyDefaultUserSettings(HANDLE printer) {
  if (HKEY existing = OpenDriverKeyForRead(printer)) {
    RegCloseKey(existing);
    return false;
  }
  const std::optional<std::u16string> path = DriverKeyPathForPrinter(printer);
  if (!path) return false;
  HKEY defaultUser = OpenForRead(HKEY_USERS, u".DEFAULT");
  if (defaultUser == nullptr) return false;
  HKEY defaultKey = OpenForRead(defaultUser, path->c_str());
  RegCloseKey(defaultUser);
  if (defaultKey == nullptr) return false;

  DWORD copied = 0;
  if (HKEY userKey = CreateDriverKey(printer)) {
    copied += CopyValues(defaultKey, userKey);
    RegCloseKey(userKey);
  }
  if (HKEY defaultWatermarks = OpenForRead(defaultKey, kWatermarksKeyName)) {
    if (HKEY userWatermarks = CreateWatermarksKey(printer)) {
      copied += CopyValues(defaultWatermarks, userWatermarks);
      RegCloseKey(userWatermarks);
    }
    KeyShape shape;
    if (copied > 0 && QueryShape(defaultWatermarks, shape)) WriteWatermarkCounter(printer, shape.values);
    RegCloseKey(defaultWatermarks);
  }
  RegCloseKey(defaultKey);
  return copied > 0;
}

}  // namespace panelkit
