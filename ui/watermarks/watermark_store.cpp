/*
 * Keeps named watermark records as registry values in the driver's library key, with a separate
 * counter in the driver key itself. Saving and deleting read the counter first, change the
 * library, close its key and adjust the counter only when a value was added or removed. Saving
 * uses the reading path to learn whether a name is new. Counting walks the values themselves and
 * does not consult the counter.
 */
#include "watermark_store.h"

#include <winreg.h>

#include <algorithm>
#include <iterator>

#include "devmode_defaults.h"
#include "driver_settings_key.h"

namespace panelkit {

namespace {

// A watermark name fills at most 127 units and its terminator.
constexpr DWORD kNameCapacity = 128;

// The value is named by the record's own name field, which the registry call reads up to its
// terminator, so callers check HasName first.
bool WriteRecord(HKEY key, const WatermarkSpec& record) {
  return RegSetValueExW(key, record.name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&record),
                        sizeof(WatermarkSpec)) == ERROR_SUCCESS;
}

// The record's own name: not empty (that would be the key's unnamed value) and terminated within
// its capacity.
bool HasName(const WatermarkSpec* record) {
  return record != nullptr && record->name[0] != 0 &&
         std::find(std::begin(record->name), std::end(record->name), u'\0') != std::end(record->name);
}

}  // namespace

bool ReadWatermark(HANDLE printer, const WCHAR* name, WatermarkSpec* record) {
  if (name == nullptr || record == nullptr) return false;
  HKEY key = OpenWatermarksKeyForRead(printer);
  if (key == nullptr) return false;
  DWORD size = 0;
  bool read = false;
  // This first query fetches only the size, so a value that is too large is turned away before
  // record is touched.
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0 &&
      size <= sizeof(WatermarkSpec)) {
    SetWatermarkDefaults(record);
    // A value shorter than the structure replaces only its leading bytes: with 700 stored bytes of
    // 704, the last 4 keep their defaults. If this second query fails, record no longer holds what
    // the caller passed in.
    read = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(record), &size) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return read;
}

bool WatermarkExists(HANDLE printer, const WCHAR* name) {
  WatermarkSpec scratch;
  return ReadWatermark(printer, name, &scratch);
}

bool SaveWatermark(HANDLE printer, const WatermarkSpec* record) {
  if (printer == nullptr || !HasName(record)) return false;
  const DWORD counter = ReadWatermarkCounter(printer);
  // This has to be asked before the write, after which the name would exist in either case and the
  // counter would not rise.
  const bool existed = WatermarkExists(printer, record->name);
  HKEY key = CreateWatermarksKey(printer);
  if (key == nullptr) return false;
  const bool written = WriteRecord(key, *record);
  RegCloseKey(key);
  if (written && !existed) WriteWatermarkCounter(printer, counter + 1);
  return written;
}

bool DeleteWatermark(HANDLE printer, const WCHAR* name) {
  if (printer == nullptr || name == nullptr) return false;
  const DWORD counter = ReadWatermarkCounter(printer);
  HKEY key = OpenWatermarksKeyForWrite(printer);
  if (key == nullptr) return false;
  const bool deleted = RegDeleteValueW(key, name) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (deleted) WriteWatermarkCounter(printer, counter - 1);
  return deleted;
}

DWORD CountWatermarks(HANDLE printer) {
  HKEY key = OpenWatermarksKeyForRead(printer);
  if (key == nullptr) return 0;
  DWORD count = 0;
  for (;; ++count) {
    WCHAR name[kNameCapacity];
    // The enumeration overwrites length with the name's actual length, so the full capacity is set
    // again in each round.
    DWORD length = kNameCapacity;
    const LONG status = RegEnumValueW(key, count, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is still one value and counts; the loop's increment also
    // moves on to the next index.
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) continue;
    // An error in the middle gives 0 instead of a partial count.
    if (status != ERROR_NO_MORE_ITEMS) count = 0;
    break;
  }
  RegCloseKey(key);
  return count;
}

DWORD ReadWatermarkCounter(HANDLE printer) {
  HKEY key = OpenDriverKeyForRead(printer);
  if (key == nullptr) return 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  // Data of another size than a DWORD counts as unreadable: a 2-byte value succeeds here but
  // yields 0.
  if (RegQueryValueExW(key, kWatermarkCounterName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      size != sizeof(value))
    value = 0;
  RegCloseKey(key);
  return value;
}

bool WriteWatermarkCounter(HANDLE printer, DWORD count) {
  HKEY key = OpenDriverKeyForWrite(printer);
  if (key == nullptr) return false;
  const bool written = RegSetValueExW(key, kWatermarkCounterName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                                      sizeof(count)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

bool WriteSeedWatermark(const WCHAR* driverName, const WatermarkSpec* record) {
  if (!HasName(record)) return false;
  HKEY key = CreateWatermarksKeyForDriver(driverName);
  if (key == nullptr) return false;
  const bool written = WriteRecord(key, *record);
  RegCloseKey(key);
  return written;
}

}  // namespace panelkit
