#include "profile_items.h"

#include <winbase.h>
#include <winuser.h>

#include <string_view>

namespace panelkit {

namespace {

// A name whose upper 16 bits are 0 is a string identifier in its lower 16 bits.
bool NumericName(const OPTITEM& item, DWORD* number) {
  const auto value = reinterpret_cast<ULONG_PTR>(item.pName);
  if ((value >> 16) != 0) return false;
  *number = static_cast<DWORD>(value & 0xFFFF);
  return true;
}

// The leading number of the text (an optional sign and digits); 0 when there is none.
long LeadingNumber(const WCHAR* text) {
  const WCHAR* at = text;
  bool negative = false;
  if (*at == u'+' || *at == u'-') negative = *at++ == u'-';
  long number = 0;
  for (; *at >= u'0' && *at <= u'9'; ++at) {
    if (number > 100000000L) break;  // far beyond any identifier; stops before it overflows
    number = number * 10 + (*at - u'0');
  }
  return negative ? -number : number;
}

}  // namespace

int OptionKind(const OPTITEM& item) { return item.pOptType != nullptr ? item.pOptType->Type : -1; }

void OptionValueName(const OPTITEM& item, WCHAR* name) {
  DWORD number = 0;
  if (item.DMPubID != 0) {
    wsprintfW(name, u"%u", static_cast<unsigned>(item.DMPubID));
  } else if (NumericName(item, &number)) {
    wsprintfW(name, u"%u", static_cast<unsigned>(number));
  } else {
    lstrcpynW(name, item.pName, kProfileNameCharacters);
  }
}

POPTITEM FindOptionItem(POPTITEM items, DWORD count, const WCHAR* valueName) {
  if (items == nullptr || valueName == nullptr) return nullptr;
  const long parsed = LeadingNumber(valueName);
  for (DWORD i = 0; i < count; ++i) {
    OPTITEM& item = items[i];
    DWORD number = 0;
    if (item.DMPubID != 0) {
      if (item.DMPubID == parsed) return &item;
    } else if (NumericName(item, &number)) {
      if (static_cast<long>(number) == parsed) return &item;
    } else if (std::u16string_view(item.pName) == valueName) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace panelkit
