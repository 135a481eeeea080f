// Registry keys and value data as the reg command shows and takes them: key paths, type names and
// text forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winreg.h"

namespace qvx {

// "REG_SZ", "REG_DWORD", ...; a type without a name shows as its number.
std::string RegTypeName(DWORD type);
// The type of a name as given after /t (upper case), none when it is not one.
std::optional<DWORD> RegTypeOfName(std::string_view name);

// The data as text: strings as UTF-8, REG_MULTI_SZ's strings separated by "\0", numbers as 0x and
// lower-case hexadecimal, everything else as upper-case hexadecimal without separators.
std::string RegDataText(DWORD type, const std::vector<BYTE>& data);
// The bytes stored for `text` given as data of `type`; `separator` splits REG_MULTI_SZ strings.
// Throws UsageError for text that is not data of that type.
std::vector<BYTE> RegDataOfText(DWORD type, std::string_view text, std::string_view separator);

// A key as given on the command line: its root key and the path below it.
struct KeyName {
  HKEY root;
  std::string rootName;  // as shown: the long form
  std::string path;      // below the root, without trailing backslashes
  std::string shown() const { return path.empty() ? rootName : rootName + "\\" + path; }
};

// "HKCU\\Software\\X" and the like; throws UsageError for a root the command does not take.
KeyName ParseKey(const std::string& text);

}  // namespace qvx
