/*
 * Stores the page's last user name and fax details as two values under the driver's settings key.
 * Both readers go through ReadValue and both writers through WriteValue, which open the key, do
 * one job and close it again, so no handle outlives a call. A stored size is checked against the
 * reader's buffer before any data is copied, and the fax texts are terminated only after a
 * successful read.
 */
#include "output_options_registry.h"

#include <winreg.h>

#include "driver_settings_key.h"

namespace panelkit {

namespace {

constexpr WCHAR kLastUserNameValue[] = u"LastUserName";
constexpr WCHAR kFaxInfoValue[] = u"FaxInfo";
constexpr DWORD kLastUserNameMaxBytes = 50;
constexpr size_t kLastUserNameMaxLength = 24;

// The value into buffer when its stored size is greater than 0 and at most capacity bytes.
bool ReadValue(HANDLE printer, const WCHAR* value, BYTE* buffer, DWORD capacity) {
  const HKEY key = OpenDriverKeyForRead(printer);
  if (key == nullptr) return false;
  DWORD size = 0;
  // The first query asks only for the size. The second passes that size as the room available, so
  // a value that grew in between gives an error instead of running past the buffer.
  bool read = RegQueryValueExW(key, value, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0 &&
              size <= capacity && RegQueryValueExW(key, value, nullptr, nullptr, buffer, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read;
}

bool WriteValue(HANDLE printer, const WCHAR* value, DWORD type, const BYTE* data, DWORD size) {
  const HKEY key = CreateDriverKey(printer);
  if (key == nullptr) return false;
  const bool written = RegSetValueExW(key, value, 0, type, data, size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

template <size_t N>
void Terminate(WCHAR (&text)[N]) {
  text[N - 1] = 0;
}

// The value is another program's bytes as much as ours: every text ends inside its field.
void TerminateTexts(FaxCoverInfo& info) {
  Terminate(info.recipientFax);
  Terminate(info.stationId);
  Terminate(info.recipientName);
  Terminate(info.senderName);
  Terminate(info.senderCompany);
  Terminate(info.senderAddress);
  Terminate(info.reservedText);
  Terminate(info.senderFax);
  Terminate(info.senderVoice);
  Terminate(info.senderEmail);
  Terminate(info.comments);
}

}  // namespace

bool ReadLastUserName(HANDLE printer, WCHAR* name) {
  if (name == nullptr) return false;
  WCHAR stored[kLastUserNameCharacters] = {};
  if (!ReadValue(printer, kLastUserNameValue, reinterpret_cast<BYTE*>(stored), kLastUserNameMaxBytes)) return false;
  // A value of exactly 50 bytes carries no terminator of its own; the buffer's last unit ends it.
  for (int i = 0; i < kLastUserNameCharacters; ++i) name[i] = stored[i];
  return true;
}

bool WriteLastUserName(HANDLE printer, const WCHAR* name) {
  if (name == nullptr) return false;
  size_t length = 0;
  // 24 characters leave the loop with length 24 and are stored as (24 + 1) * 2 = 50 bytes, the
  // most ReadLastUserName accepts. A 25th character is refused.
  while (name[length] != 0)
    if (++length > kLastUserNameMaxLength) return false;
  return WriteValue(printer, kLastUserNameValue, REG_SZ, reinterpret_cast<const BYTE*>(name),
                    static_cast<DWORD>((length + 1) * sizeof(WCHAR)));
}

bool ReadFaxInfo(HANDLE printer, FaxCoverInfo* info) {
  if (info == nullptr ||
      !ReadValue(printer, kFaxInfoValue, reinterpret_cast<BYTE*>(info), static_cast<DWORD>(sizeof(FaxCoverInfo))))
    return false;
  // After a short value the tail of the record still holds what the caller had there, and its
  // texts are terminated as well.
  TerminateTexts(*info);
  return true;
}

bool WriteFaxInfo(HANDLE printer, const FaxCoverInfo& info) {
  // The record's memory layout is the stored format: moving a field changes the meaning of values
  // already saved, and a smaller record makes the reader refuse the older, larger ones.
  return WriteValue(printer, kFaxInfoValue, REG_BINARY, reinterpret_cast<const BYTE*>(&info),
                    static_cast<DWORD>(sizeof(FaxCoverInfo)));
}

}  // namespace panelkit
