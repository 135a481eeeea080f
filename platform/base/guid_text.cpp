// GUIDs in their braced text form, and the task allocator.
#include <objbase.h>

#include <cstdlib>

namespace {

int HexDigit(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at text[pos] into value.
bool ReadHex(LPCWSTR text, int pos, int digits, unsigned long long& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int digit = HexDigit(text[pos + i]);
    if (digit < 0) return false;
    // Moves the earlier digits up one hexadecimal place, so "1A" goes from 1 to 1 * 16 + 10 = 26.
    value = value << 4 | static_cast<unsigned>(digit);
  }
  return true;
}

bool ParseGuid(LPCWSTR text, GUID& guid) {
  // {00000000-0000-0000-0000-000000000000}
  constexpr int kLength = 38;
  // Makes sure 38 characters exist before any fixed position is read. A short string stops at its
  // own terminator, and text[kLength] below is then a character of the string or its terminator.
  for (int i = 0; i < kLength; ++i)
    if (text[i] == 0) return false;
  if (text[kLength] != 0 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
      text[19] != u'-' || text[24] != u'-')
    return false;
  unsigned long long value = 0;
  if (!ReadHex(text, 1, 8, value)) return false;
  guid.Data1 = static_cast<DWORD>(value);
  if (!ReadHex(text, 10, 4, value)) return false;
  guid.Data2 = static_cast<WORD>(value);
  if (!ReadHex(text, 15, 4, value)) return false;
  guid.Data3 = static_cast<WORD>(value);
  // Two bytes sit before the hyphen at 24 and six after it, hence the step from 22 to 25.
  static constexpr int kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePositions[i], 2, value)) return false;
    guid.Data4[i] = static_cast<BYTE>(value);
  }
  return true;
}

HRESULT FromString(LPCWSTR text, GUID* guid) {
  if (guid == nullptr) return E_INVALIDARG;
  if (text == nullptr) {
    *guid = GUID{};
    return S_OK;
  }
  // Parsed into a local because ParseGuid fills the fields as it goes: text that fails halfway
  // leaves the caller's GUID untouched.
  GUID parsed{};
  if (!ParseGuid(text, parsed)) return CO_E_CLASSSTRING;
  *guid = parsed;
  return S_OK;
}

}  // namespace

extern "C" HRESULT WINAPI CLSIDFromString(LPCWSTR lpsz, CLSID* pclsid) { return FromString(lpsz, pclsid); }

extern "C" HRESULT WINAPI IIDFromString(LPCWSTR lpsz, IID* lpiid) { return FromString(lpsz, lpiid); }

extern "C" int WINAPI StringFromGUID2(REFGUID rguid, LPWSTR lpsz, int cchMax) {
  // 38 characters and the terminator. A smaller buffer is refused before anything is written.
  constexpr int kSize = 39;
  if (lpsz == nullptr || cchMax < kSize) return 0;
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  int pos = 0;
  auto put = [&](unsigned long long value, int digits) {
    // Highest digit first: 0x1A with two digits takes shift 4 for '1', then shift 0 for 'A'.
    // Leading zeros are kept.
    for (int i = digits - 1; i >= 0; --i) lpsz[pos++] = kDigits[(value >> (4 * i)) & 0xF];
  };
  lpsz[pos++] = u'{';
  put(rguid.Data1, 8);
  lpsz[pos++] = u'-';
  put(rguid.Data2, 4);
  lpsz[pos++] = u'-';
  put(rguid.Data3, 4);
  lpsz[pos++] = u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) lpsz[pos++] = u'-';
    put(rguid.Data4[i], 2);
  }
  lpsz[pos++] = u'}';
  lpsz[pos++] = 0;
  return kSize;
}

// malloc(0) may return null, which a caller would take for lack of memory, so an empty request
// gets one byte.
extern "C" LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

extern "C" void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
