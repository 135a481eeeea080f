// qvx reg: shows, adds and deletes registry keys and values, in the manner of the platform's own
// registry tool.
#include <shlwapi.h>
#include <winnls.h>
#include <winreg.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "reg_data.h"
#include "text_codes.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx reg query KEY [/v NAME | /ve] [/s]\n"
    "       qvx reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    "       qvx reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "KEY is HKEY_CURRENT_USER (HKCU) or HKEY_USERS (HKU), then a backslash and the subkey path.";

constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.";

// Gives two codes words of their own and any other its number. It always throws, so code after
// Check runs only on ERROR_SUCCESS.
[[noreturn]] void Fail(LONG result) {
  if (result == ERROR_FILE_NOT_FOUND) throw Failure(kNotFound);
  if (result == ERROR_ACCESS_DENIED) throw Failure("ERROR: Access is denied.");
  throw Failure("ERROR: the registry reported error " + std::to_string(result) + ".");
}

void Check(LONG result) {
  if (result != ERROR_SUCCESS) Fail(result);
}

struct KeyName {
  HKEY root;
  std::string rootName;  // as shown: the long form
  std::string path;      // below the root, without leading or trailing backslash
  std::string shown() const { return path.empty() ? rootName : rootName + "\\" + path; }
};

KeyName ParseKey(const std::string& text) {
  const size_t slash = text.find('\\');
  // Without a backslash `slash` is npos and this takes the whole text, so a bare "hku" names the
  // root with an empty path.
  std::string root = text.substr(0, slash);
  for (char& c : root) c = char(std::toupper(static_cast<unsigned char>(c)));
  KeyName key;
  if (root == "HKCU" || root == "HKEY_CURRENT_USER") {
    key = {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", ""};
  } else if (root == "HKU" || root == "HKEY_USERS") {
    key = {HKEY_USERS, "HKEY_USERS", ""};
  } else {
    throw UsageError("the key must begin with HKEY_CURRENT_USER (HKCU) or HKEY_USERS (HKU): '" + text + "'");
  }
  if (slash != std::string::npos) key.path = text.substr(slash + 1);
  while (!key.path.empty() && key.path.back() == '\\') key.path.pop_back();
  return key;
}

// An open key, closed when done.
struct KeyCloser {
  // HKEY is a pointer to HKEY__, so a unique_ptr of HKEY__ holds the handle itself; it calls this
  // only for a handle that is not null.
  void operator()(HKEY__* key) const { RegCloseKey(key); }
};
using OpenKey = std::unique_ptr<HKEY__, KeyCloser>;

// Check throws before the handle is wrapped, so a returned OpenKey holds an open key. An empty
// path opens the parent itself once more.
OpenKey Open(HKEY parent, const std::u16string& path, REGSAM access) {
  HKEY key = nullptr;
  Check(RegOpenKeyExW(parent, path.c_str(), 0, access, &key));
  return OpenKey(key);
}

// An unset `value` means the key itself is meant. /va sets `allValues` together with an empty
// `value`, so code that acts on `value` must look at `allValues` first or it would take the
// default value for the target.
struct Options {
  std::optional<std::string> key;
  std::optional<std::u16string> value;  // empty: the default value
  bool allValues = false, recurse = false, force = false;
  std::optional<std::string> type, data, separator;
};

// `allowed` lists the operation's options with a space on both sides of each, so that only whole
// options match: "/v" is not found inside " /ve ". The entry "/s=" marks an operation whose /s
// takes a separator; plain "/s" means recursion.
Options ParseOptions(Args args, std::string_view allowed) {
  Options options;
  // Steps `i` onto the argument it returns, so the main loop does not read that argument as an
  // option of its own.
  auto next = [&](size_t& i) -> const std::string& {
    if (i + 1 == args.size()) throw UsageError(args[i] + " needs an argument");
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    // Only this copy is lowered for matching; the key and the error messages use the argument as
    // typed.
    std::string option = args[i];
    for (char& c : option) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool takesSeparator = option == "/s" && allowed.find(" /s= ") != std::string_view::npos;
    const bool known = takesSeparator || (option.size() > 1 && option[0] == '/' &&
                                          allowed.find(" " + option + " ") != std::string_view::npos);
    // Text without a leading slash, or a lone "/", gets past this and is taken as the key;
    // ParseKey then refuses "/" as a root.
    if (!known && option.size() > 1 && option[0] == '/') throw UsageError("unknown option '" + args[i] + "'");
    // All three options write `options.value`, so a second one is refused, even a repeated /v,
    // instead of replacing the first.
    if (options.value && (option == "/v" || option == "/ve" || option == "/va"))
      throw UsageError("give one of /v, /ve and /va");
    if (!known) {
      if (options.key) throw UsageError("unexpected argument '" + args[i] + "'");
      options.key = args[i];
    } else if (option == "/v") {
      const std::string& name = next(i);
      if (name.empty()) throw UsageError("/v needs a value name; /ve names the default value");
      options.value = FromUtf8(name);
    } else if (option == "/ve") {
      options.value = u"";
    } else if (option == "/va") {
      options.value = u"", options.allValues = true;
    } else if (takesSeparator) {
      options.separator = next(i);
    } else if (option == "/s") {
      options.recurse = true;
    } else if (option == "/f") {
      options.force = true;
    } else if (option == "/t") {
      options.type = next(i);
    } else if (option == "/d") {
      options.data = next(i);
    }
  }
  if (!options.key) throw UsageError("no key given");
  return options;
}

// Only "y" and "yes", in any case, agree; an empty line or the end of input counts as no, so a run
// without input deletes and overwrites nothing unless /f is given.
bool Confirmed(const std::string& question) {
  std::printf("%s (Yes/No)? ", question.c_str());
  // The question ends without a newline and could stay in the buffer while the answer is awaited.
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer)) answer.clear();
  for (char& c : answer) c = char(std::tolower(static_cast<unsigned char>(c)));
  return answer == "y" || answer == "yes";
}

// Compares without regard to case, as the registry does for value names, so /v finds a value
// however it was typed.
bool SameName(const std::u16string& a, const std::u16string& b) {
  return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Collects the values in enumeration order. The sizes are measured afresh for each value because
// another process may change the key between two calls.
std::vector<Value> ReadValues(HKEY key) {
  std::vector<Value> values;
  for (DWORD index = 0;;) {
    DWORD longestName = 0, longestData = 0;
    Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                           &longestData, nullptr, nullptr));
    Value value;
    // The reported longest name leaves out the terminator, which the enumeration needs room for: a
    // longest name of 5 characters needs 6.
    value.name.resize(longestName + 1);
    value.data.resize(longestData);
    DWORD length = longestName + 1, size = longestData;
    const LONG result =
        RegEnumValueW(key, index, value.name.data(), &length, nullptr, &value.type, value.data.data(), &size);
    if (result == ERROR_NO_MORE_ITEMS) return values;
    // The index stays as it is, so the same value is read again with larger buffers.
    if (result == ERROR_MORE_DATA) continue;  // grew meanwhile: measure again
    Check(result);
    // Cuts both buffers down to what the call reported: the name without its terminator and the
    // data's true size.
    value.name.resize(length);
    value.data.resize(size);
    values.push_back(std::move(value));
    ++index;
  }
}

std::vector<std::u16string> ReadSubkeys(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    // Room for the longest key name the registry allows, 255 characters, and its terminator.
    WCHAR name[256];
    const LONG result = RegEnumKeyW(key, index, name, 256);
    if (result == ERROR_NO_MORE_ITEMS) return names;
    Check(result);
    names.emplace_back(name);
  }
}

void PrintValue(const Value& value) {
  const std::string name = value.name.empty() ? "(Default)" : ToUtf8(value.name);
  std::printf("    %s    %s    %s\n", name.c_str(), RegTypeName(value.type).c_str(),
              RegDataText(value.type, value.data).c_str());
}

// Prints the key (only the named value, when one is asked for) and, with `recurse`, every key below
// it the same way; without, the paths of its subkeys. Returns how many keys showed the named value.
int PrintKey(HKEY key, const std::string& shown, const Options& options) {
  std::vector<Value> values = ReadValues(key);
  // At most one value is left, since a key holds no two values of the same name.
  if (options.value) std::erase_if(values, [&](const Value& v) { return !SameName(v.name, *options.value); });
  int matches = 0;
  // When a value is asked for, a key without it prints nothing, not even its heading; otherwise
  // the heading appears even for a key with no values.
  if (!options.value || !values.empty()) {
    std::printf("%s\n", shown.c_str());
    for (const Value& value : values) PrintValue(value);
    std::printf("\n");
    matches = values.empty() ? 0 : 1;
  }
  for (const std::u16string& name : ReadSubkeys(key)) {
    const std::string below = shown + "\\" + ToUtf8(name);
    // The temporary from Open lives until the nested call returns, so one handle per level is open
    // at a time. A subkey that cannot be opened ends the whole listing with a Failure.
    if (options.recurse)
      matches += PrintKey(Open(key, name, KEY_READ).get(), below, options);
    else if (!options.value)
      std::printf("%s\n", below.c_str());
  }
  return matches;
}

int Query(Args args) {
  const Options options = ParseOptions(args, " /v /ve /s ");
  const KeyName name = ParseKey(*options.key);
  OpenKey key = Open(name.root, FromUtf8(name.path), KEY_READ);
  // A null buffer asks only whether the value is there, so a missing one fails before anything is
  // printed. With /s it may be missing here and still turn up further down.
  if (options.value && !options.recurse) {
    DWORD size = 0;
    Check(RegQueryValueExW(key.get(), options.value->c_str(), nullptr, nullptr, nullptr, &size));
  }
  // A count of 0 is an error only when a value was asked for; a plain query of an empty key
  // returns 0 as well.
  if (PrintKey(key.get(), name.shown(), options) == 0 && options.value) throw Failure(kNotFound);
  return 0;
}

int Add(Args args) {
  const Options options = ParseOptions(args, " /v /ve /t /s= /d /f ");
  const KeyName name = ParseKey(*options.key);
  const std::string typeName = options.type.value_or("REG_SZ");
  const std::optional<DWORD> type = RegTypeOfName(typeName);
  if (!type) throw UsageError("unknown type '" + typeName + "'");
  if (!options.value && (options.type || options.data)) throw UsageError("/t and /d need /v or /ve");
  // Converted before the key is created, so data that does not fit the type leaves the registry
  // untouched: /t REG_DWORD without /d fails here because "" is not a number. The default
  // separator is two characters, a backslash and a zero digit.
  const std::vector<BYTE> data = RegDataOfText(*type, options.data.value_or(""), options.separator.value_or("\\0"));

  HKEY created = nullptr;
  // Opens the key if it exists and otherwise creates it along with any missing parents, so adding
  // works the same for both.
  Check(RegCreateKeyExW(name.root, FromUtf8(name.path).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &created,
                        nullptr));
  OpenKey key(created);
  if (options.value) {
    DWORD size = 0;
    const bool exists = RegQueryValueExW(key.get(), options.value->c_str(), nullptr, nullptr, nullptr, &size) ==
                        ERROR_SUCCESS;
    const std::string shownName = options.value->empty() ? "(Default)" : ToUtf8(*options.value);
    if (exists && !options.force && !Confirmed("Value " + shownName + " exists, overwrite"))
      throw Failure("The operation was cancelled.");
    Check(RegSetValueExW(key.get(), options.value->c_str(), 0, *type, data.data(), DWORD(data.size())));
  }
  std::printf("The operation completed successfully.\n");
  return 0;
}

int Delete(Args args) {
  const Options options = ParseOptions(args, " /v /ve /va /f ");
  const KeyName name = ParseKey(*options.key);
  if (!options.value) {
    const size_t slash = name.path.rfind('\\');
    // Refuses a root itself and the keys directly below HKEY_USERS, each of which is a whole user
    // hive: HKU\X stops here, HKU\X\Y goes on.
    if (name.path.empty() || (name.root == HKEY_USERS && slash == std::string::npos))
      throw Failure("ERROR: Access is denied.");
    // Splits the path at its last backslash, as the deletion wants an open parent and a name:
    // A\B\C gives parent A\B and leaf C, and a path of one part has the root as its parent.
    OpenKey parent = Open(name.root, FromUtf8(slash == std::string::npos ? "" : name.path.substr(0, slash)), KEY_READ);
    const std::u16string leaf = FromUtf8(slash == std::string::npos ? name.path : name.path.substr(slash + 1));
    Open(parent.get(), leaf, KEY_READ);  // missing keys are reported before anything is asked
    if (!options.force && !Confirmed("Permanently delete the registry key " + name.shown())) {
      throw Failure("The operation was cancelled.");
    }
    // Takes the subkeys along; RegDeleteKeyW would refuse a key that has any.
    Check(SHDeleteKeyW(parent.get(), leaf.c_str()));
  } else {
    OpenKey key = Open(name.root, FromUtf8(name.path), KEY_READ | KEY_WRITE);
    // The names are gathered before anything is deleted, because deleting during the enumeration
    // would shift the indexes and skip values.
    std::vector<std::u16string> doomed;
    if (options.allValues) {
      for (const Value& value : ReadValues(key.get())) doomed.push_back(value.name);
    } else {
      DWORD size = 0;
      // Reports a missing value before the question is asked.
      Check(RegQueryValueExW(key.get(), options.value->c_str(), nullptr, nullptr, nullptr, &size));
      doomed.push_back(*options.value);
    }
    const std::string question = options.allValues ? "Delete all values under the registry key " + name.shown()
                                 : options.value->empty() ? "Delete the registry value (Default)"
                                                          : "Delete the registry value " + ToUtf8(*options.value);
    if (!options.force && !Confirmed(question)) throw Failure("The operation was cancelled.");
    // The first failure ends the loop; values deleted before it stay deleted.
    for (const std::u16string& value : doomed) Check(RegDeleteValueW(key.get(), value.c_str()));
  }
  std::printf("The operation completed successfully.\n");
  return 0;
}

// Strips the operation's name before handing the arguments on. Unlike the options, the operation
// must be typed in lower case.
int Run(Args args) {
  if (args.empty()) throw UsageError("no operation given");
  const std::string operation = args[0];
  if (operation == "query") return Query(args.subspan(1));
  if (operation == "add") return Add(args.subspan(1));
  if (operation == "delete") return Delete(args.subspan(1));
  throw UsageError("unknown operation '" + operation + "'");
}

const CommandRegistration registration({"reg", "show, add and delete registry keys and values", kUsage, Run});

}  // namespace

}  // namespace qvx
