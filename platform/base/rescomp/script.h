// A resource script's content: the string table and the other resources, compiled to their
// binary forms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "token.h"

namespace rescomp {

inline constexpr uint32_t kTypeDialog = 5;   // RT_DIALOG
inline constexpr uint32_t kTypeString = 6;   // RT_STRING
inline constexpr uint32_t kTypeRcData = 10;  // RT_RCDATA
inline constexpr uint32_t kTypeVersion = 16;  // RT_VERSION
inline constexpr uint32_t kTypeManifest = 24;  // RT_MANIFEST
inline constexpr uint16_t kDefaultLanguage = 0x0409;

struct Resource {
  uint32_t type;
  uint32_t name;
  uint16_t language;
  std::vector<uint8_t> data;
};

struct StringEntry {
  std::u16string text;
  uint16_t language;
};

struct Script {
  std::map<uint32_t, StringEntry> strings;
  std::vector<Resource> resources;
  std::vector<std::filesystem::path> files;  // the files whose bytes are resources
};

class Cursor;

// Parses the statements of a preprocessed script. Identifiers, names and types are numeric.
Script ParseScript(const std::vector<Token>& tokens);

// Adds a parsed resource; one with the type, name and language of another fails at `at`.
void AddResource(const Token& at, Resource resource, Script& script);

// Each statement's parser; the cursor stands after the statement's keyword.
void ParseStringTable(Cursor& cursor, uint16_t language, Script& script);
std::vector<uint8_t> ParseVersionInfo(Cursor& cursor);
std::vector<uint8_t> ParseDialog(Cursor& cursor, bool extended);

// The string table as RT_STRING resources: blocks of 16 counted strings, block n holding
// identifiers (n - 1) * 16 to n * 16 - 1.
std::vector<Resource> StringBlocks(const std::map<uint32_t, StringEntry>& strings);

}  // namespace rescomp
