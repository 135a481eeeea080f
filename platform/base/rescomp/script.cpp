#include "script.h"

#include <strings.h>

#include <algorithm>

#include "byte_writer.h"
#include "cursor.h"

namespace rescomp {

namespace {

uint16_t ParseLanguage(Cursor& cursor) {
  const int64_t primary = cursor.Expression();
  cursor.ExpectPunct(",");
  const int64_t sub = cursor.Expression();
  return static_cast<uint16_t>((sub << 10) | primary);
}

}  // namespace

void ParseStringTable(Cursor& cursor, uint16_t language, Script& script) {
  while (!cursor.AcceptBegin()) {
    if (cursor.AcceptKeyword("LANGUAGE")) {
      language = ParseLanguage(cursor);
    } else if (cursor.AcceptKeyword("CHARACTERISTICS") || cursor.AcceptKeyword("VERSION")) {
      cursor.Expression();
    } else {
      Fail(cursor.Peek(), "expected BEGIN");
    }
  }
  while (!cursor.AcceptEnd()) {
    const Token& at = cursor.Peek();
    const int64_t id = cursor.Expression();
    if (id < 0 || id > 0xFFFF) Fail(at, "string identifier out of range");
    cursor.AcceptPunct(",");
    std::u16string text = cursor.String();
    if (!script.strings.emplace(static_cast<uint32_t>(id), StringEntry{std::move(text), language}).second)
      Fail(at, "string " + std::to_string(id) + " is defined twice");
  }
}

std::vector<Resource> StringBlocks(const std::map<uint32_t, StringEntry>& strings) {
  std::vector<Resource> blocks;
  for (auto it = strings.begin(); it != strings.end();) {
    const uint32_t block = it->first / 16;
    const uint16_t language = it->second.language;
    ByteWriter out;
    for (uint32_t slot = 0; slot < 16; ++slot) {
      if (it != strings.end() && it->first == block * 16 + slot) {
        out.U16(static_cast<uint16_t>(it->second.text.size()));
        out.Wide(it->second.text, false);
        ++it;
      } else {
        out.U16(0);
      }
    }
    blocks.push_back({kTypeString, block + 1, language, out.Take()});
  }
  return blocks;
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
    const int64_t name = cursor.Expression();
    if (name <= 0 || name > 0xFFFF) Fail(at, "resource identifier out of range");
    const Token& kind = cursor.Next();
    Resource resource{0, static_cast<uint32_t>(name), language, {}};
    auto is = [&](const char* keyword) {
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
    const bool duplicate = std::any_of(script.resources.begin(), script.resources.end(), [&](const Resource& other) {
      return other.type == resource.type && other.name == resource.name && other.language == resource.language;
    });
    if (duplicate) Fail(at, "resource " + std::to_string(name) + " is defined twice");
    script.resources.push_back(std::move(resource));
  }
  return script;
}

}  // namespace rescomp
