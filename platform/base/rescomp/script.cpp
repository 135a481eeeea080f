/*
 * Turns the preprocessed tokens into a Script, with strings kept in a map by identifier and other
 * resources as finished bytes. ParseScript walks one cursor over the tokens and hands it to a
 * parser for each kind of statement, which must leave it after what it consumed. The current
 * language is running state: a LANGUAGE statement applies to the statements after it. StringBlocks
 * is a later step, which BuildDirectory calls to pack the collected strings into resources.
 */
#include "script.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "byte_writer.h"
#include "cursor.h"

namespace rescomp {

namespace {

uint16_t ParseLanguage(Cursor& cursor) {
  const int64_t primary = cursor.Expression();
  cursor.ExpectPunct(",");
  const int64_t sub = cursor.Expression();
  // The sublanguage goes above the low ten bits: LANGUAGE 9, 1 gives (1 << 10) | 9 = 0x0409, the
  // same value as kDefaultLanguage.
  return static_cast<uint16_t>((sub << 10) | primary);
}

// A resource type given by number: 24, RT_MANIFEST or RT_RCDATA by name, or MAKEINTRESOURCEW(24) as
// the platform's headers spell the named types. Nothing when the type is a statement's keyword.
std::optional<uint32_t> NumericType(Cursor& cursor) {
  if (cursor.Peek().kind == TokenKind::Number) return static_cast<uint32_t>(cursor.Next().number);
  if (cursor.AcceptKeyword("RT_MANIFEST")) return kTypeManifest;
  if (cursor.AcceptKeyword("RT_RCDATA")) return kTypeRcData;
  // Looks ahead for the parenthesis before consuming anything, so the cursor has not moved if the
  // function returns nothing.
  if ((cursor.IsKeyword("MAKEINTRESOURCEW") || cursor.IsKeyword("MAKEINTRESOURCE")) && cursor.IsPunct("(", 1)) {
    cursor.Next();
    cursor.ExpectPunct("(");
    const int64_t type = cursor.Expression();
    cursor.ExpectPunct(")");
    return static_cast<uint32_t>(type);
  }
  return std::nullopt;
}

// The bytes of the file a resource names, found beside the script that names it.
std::vector<uint8_t> FileBytes(const Token& at, const std::u16string& name, Script& script) {
  std::string utf8;
  for (const char16_t c : name) {
    if (c > 0x7F) Fail(at, "resource file names must be ASCII");
    utf8 += static_cast<char>(c);
  }
  // The token's file decides the directory, so a resource named in an included script is found
  // beside that script, not beside the main one.
  const std::filesystem::path path = std::filesystem::path(at.file).parent_path() / utf8;
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(at, "cannot read " + path.string());
  // Recorded for the dependency file, and only once the file could be opened.
  script.files.push_back(path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The language is a copy, so a LANGUAGE line between STRINGTABLE and BEGIN applies to this table
// and not to later statements.
void ParseStringTable(Cursor& cursor, uint16_t language, Script& script) {
  while (!cursor.AcceptBegin()) {
    if (cursor.AcceptKeyword("LANGUAGE")) {
      language = ParseLanguage(cursor);
    } else if (cursor.AcceptKeyword("CHARACTERISTICS") || cursor.AcceptKeyword("VERSION")) {
      // The value has to be parsed to get past it, but it is not kept.
      cursor.Expression();
    } else {
      Fail(cursor.Peek(), "expected BEGIN");
    }
  }
  while (!cursor.AcceptEnd()) {
    // Taken before the expression is read, so that errors point at the identifier and not at what
    // follows it.
    const Token& at = cursor.Peek();
    const int64_t id = cursor.Expression();
    if (id < 0 || id > 0xFFFF) Fail(at, "string identifier out of range");
    cursor.AcceptPunct(",");
    std::u16string text = cursor.String();
    // The map is keyed by identifier alone, so a repeated one fails even in another table or under
    // another language.
    if (!script.strings.emplace(static_cast<uint32_t>(id), StringEntry{std::move(text), language}).second)
      Fail(at, "string " + std::to_string(id) + " is defined twice");
  }
}

// Relies on the map's order, which puts the strings of one block next to each other. Identifier 35
// falls in block 35 / 16 = 2 at slot 3 and ends up in the resource named 3.
std::vector<Resource> StringBlocks(const std::map<uint32_t, StringEntry>& strings) {
  std::vector<Resource> blocks;
  for (auto it = strings.begin(); it != strings.end();) {
    const uint32_t block = it->first / 16;
    const uint16_t language = it->second.language;
    ByteWriter out;
    for (uint32_t slot = 0; slot < 16; ++slot) {
      // The block was derived from the current entry, so at least one slot matches and the outer
      // loop moves forward.
      if (it != strings.end() && it->first == block * 16 + slot) {
        out.U16(static_cast<uint16_t>(it->second.text.size()));
        out.Wide(it->second.text, false);
        ++it;
      } else {
        // Identifiers that are not defined still take a slot with length 0, because a string is
        // found by its position in the block.
        out.U16(0);
      }
    }
    blocks.push_back({kTypeString, block + 1, language, out.Take()});
  }
  return blocks;
}

void AddResource(const Token& at, Resource resource, Script& script) {
  // Compares the same three fields that BuildDirectory sorts by.
  const bool duplicate = std::any_of(script.resources.begin(), script.resources.end(), [&](const Resource& other) {
    return other.type == resource.type && other.name == resource.name && other.language == resource.language;
  });
  if (duplicate) Fail(at, "resource " + std::to_string(resource.name) + " is defined twice");
  script.resources.push_back(std::move(resource));
}

Script ParseScript(const std::vector<Token>& tokens) {
  Script script;
  Cursor cursor(tokens);
  uint16_t language = kDefaultLanguage;
  while (!cursor.AtEnd()) {
    if (cursor.AcceptKeyword("LANGUAGE")) {
      language = ParseLanguage(cursor);
      continue;
    }
    if (cursor.AcceptKeyword("STRINGTABLE")) {
      ParseStringTable(cursor, language, script);
      continue;
    }
    const Token& at = cursor.Peek();
    if (at.kind == TokenKind::Identifier && !cursor.IsExpressionStart())
      Fail(at, "'" + at.text + "': resource names must be numeric identifiers");
    // Zero is refused along with negative values, leaving 1 to 65535. In 1 24 "app.manifest" this
    // reads the 1, and NumericType then reads the 24.
    const int64_t name = cursor.Expression();
    if (name <= 0 || name > 0xFFFF) Fail(at, "resource identifier out of range");
    Resource resource{0, static_cast<uint32_t>(name), language, {}};
    // A type given by number takes its bytes from a file as they are; a keyword type has a body
    // that must be compiled.
    if (const std::optional<uint32_t> type = NumericType(cursor)) {
      if (*type == 0 || *type > 0xFFFF) Fail(at, "resource type out of range");
      const Token& file = cursor.Peek();
      if (file.kind != TokenKind::String) Fail(file, "expected the name of the resource's file");
      resource.type = *type;
      resource.data = FileBytes(file, cursor.String(), script);
      AddResource(at, std::move(resource), script);
      continue;
    }
    const Token& kind = cursor.Next();
    auto is = [&](const char* keyword) {
      // Statement keywords match in any case, so dialogex works like DIALOGEX.
      return kind.kind == TokenKind::Identifier && strcasecmp(kind.text.c_str(), keyword) == 0;
    };
    if (is("VERSIONINFO")) {
      resource.type = kTypeVersion;
      resource.data = ParseVersionInfo(cursor);
    } else if (is("DIALOGEX") || is("DIALOG")) {
      resource.type = kTypeDialog;
      resource.data = ParseDialog(cursor, is("DIALOGEX"));
    } else {
      Fail(kind, "unsupported resource type '" + kind.text + "'");
    }
    AddResource(at, std::move(resource), script);
  }
  return script;
}

}  // namespace rescomp
