// VERSIONINFO statements, compiled to the published VS_VERSIONINFO layout: nodes of
// { wLength, wValueLength, wType, szKey, padding, Value, padding, Children }, each node and each
// value starting on a 32-bit boundary, wLength excluding the padding after the last child.
#include <strings.h>

#include "byte_writer.h"
#include "cursor.h"
#include "script.h"

namespace rescomp {

namespace {

// One BLOCK or VALUE statement as parsed, kept until WriteChild turns the tree into bytes. A BLOCK
// fills children; a VALUE fills either text or binary, and isText tells which, since the parser
// refuses a mix.
struct VersionNode {
  std::u16string key;
  bool isBlock = false;
  bool isText = false;
  std::u16string text;
  ByteWriter binary;
  std::vector<VersionNode> children;
};

// Calls itself for a nested BLOCK, so the tree has the nesting of the script. Statements are
// appended in script order and repeated keys are kept.
void ParseBlockBody(Cursor& cursor, std::vector<VersionNode>& children) {
  cursor.ExpectBegin();
  while (!cursor.AcceptEnd()) {
    VersionNode node;
    if (cursor.AcceptKeyword("BLOCK")) {
      node.key = cursor.String();
      node.isBlock = true;
      ParseBlockBody(cursor, node.children);
    } else if (cursor.AcceptKeyword("VALUE")) {
      node.key = cursor.String();
      bool first = true;
      // Each comma brings one more piece of the same value. Strings are joined with nothing
      // between them, so "a", "b" becomes "ab"; numbers are appended as bytes, so 0x409, 1200
      // becomes the words 0x0409 and 0x04B0.
      while (cursor.AcceptPunct(",")) {
        if (!cursor.AtEnd() && cursor.Peek().kind == TokenKind::String) {
          if (!first && !node.isText) Fail(cursor.Peek(), "a value mixes numbers and text");
          node.isText = true;
          node.text += cursor.String();
        } else {
          if (node.isText) Fail(cursor.Peek(), "a value mixes numbers and text");
          // Numbers are 16-bit words unless written with an L suffix.
          const Token& at = cursor.Peek();
          // The suffix exists only in the token's spelling, so it is looked at before Expression()
          // consumes the token and leaves a bare value.
          const bool wide = !at.text.empty() && (at.text.back() == 'L' || at.text.back() == 'l');
          const auto value = static_cast<uint32_t>(cursor.Expression());
          if (wide)
            node.binary.U32(value);
          else
            node.binary.U16(static_cast<uint16_t>(value));
        }
        first = false;
      }
      if (first) Fail(cursor.Here(), "VALUE without a value");
    } else {
      Fail(cursor.Peek(), "expected BLOCK or VALUE");
    }
    children.push_back(std::move(node));
  }
}

// Declared ahead because WriteNode and WriteChild call each other, once per level of the tree.
void WriteNode(ByteWriter& out, const std::u16string& key, uint16_t type, uint16_t valueLength,
               const std::vector<uint8_t>& value, const std::vector<VersionNode>& children);

void WriteChild(ByteWriter& out, const VersionNode& node) {
  if (node.isBlock) {
    WriteNode(out, node.key, 1, 0, {}, node.children);
    return;
  }
  if (node.isText) {
    ByteWriter text;
    text.Wide(node.text);
    // Text is measured in UTF-16 units with the terminator, so "1.0" gives 4, while the binary
    // case below counts bytes. A length too large for the cast also puts the node over the limit
    // in WriteNode, which throws.
    WriteNode(out, node.key, 1, static_cast<uint16_t>(node.text.size() + 1), text.bytes(), {});
    return;
  }
  WriteNode(out, node.key, 0, static_cast<uint16_t>(node.binary.size()), node.binary.bytes(), {});
}

// Writes wLength as 0 and patches it at the end, when the size is known. For the key
// "Translation", header and key take 6 + 24 = 30 bytes, padding makes 32, and a 4-byte value gives
// a wLength of 36.
void WriteNode(ByteWriter& out, const std::u16string& key, uint16_t type, uint16_t valueLength,
               const std::vector<uint8_t>& value, const std::vector<VersionNode>& children) {
  const size_t start = out.size();
  out.U16(0);
  out.U16(valueLength);
  out.U16(type);
  out.Wide(key);
  out.Align(4);
  out.Append(value);
  for (const VersionNode& child : children) {
    // Aligning before each child, not after it, keeps the last child's trailing padding out of
    // wLength.
    out.Align(4);
    WriteChild(out, child);
  }
  if (out.size() - start > 0xFFFF) throw CompileError("version information is larger than 64 KB");
  out.PatchU16(start, static_cast<uint16_t>(out.size() - start));
}

}  // namespace

// The statements before the block may come in any order; one left out stays 0, and a repeated one
// replaces the earlier value.
std::vector<uint8_t> ParseVersionInfo(Cursor& cursor) {
  uint32_t fileVersion[2] = {};
  uint32_t productVersion[2] = {};
  uint32_t flagsMask = 0;
  uint32_t flags = 0;
  uint32_t os = 0;
  uint32_t fileType = 0;
  uint32_t subtype = 0;
  // Packs up to four numbers in pairs, the first of each pair in the high half: 1,2,3,4 gives
  // 0x00010002 and 0x00030004. Missing parts are 0.
  auto parseVersion = [&](uint32_t* version) {
    uint16_t parts[4] = {};
    for (int i = 0; i < 4; ++i) {
      if (i > 0 && !cursor.AcceptPunct(",")) break;
      parts[i] = static_cast<uint16_t>(cursor.Expression());
    }
    version[0] = static_cast<uint32_t>(parts[0]) << 16 | parts[1];
    version[1] = static_cast<uint32_t>(parts[2]) << 16 | parts[3];
  };
  while (!cursor.IsKeyword("BEGIN") && !cursor.IsPunct("{")) {
    if (cursor.AcceptKeyword("FILEVERSION")) {
      parseVersion(fileVersion);
    } else if (cursor.AcceptKeyword("PRODUCTVERSION")) {
      parseVersion(productVersion);
    } else if (cursor.AcceptKeyword("FILEFLAGSMASK")) {
      flagsMask = static_cast<uint32_t>(cursor.Expression());
    } else if (cursor.AcceptKeyword("FILEFLAGS")) {
      flags = static_cast<uint32_t>(cursor.Expression());
    } else if (cursor.AcceptKeyword("FILEOS")) {
      os = static_cast<uint32_t>(cursor.Expression());
    } else if (cursor.AcceptKeyword("FILETYPE")) {
      fileType = static_cast<uint32_t>(cursor.Expression());
    } else if (cursor.AcceptKeyword("FILESUBTYPE")) {
      subtype = static_cast<uint32_t>(cursor.Expression());
    } else {
      Fail(cursor.Peek(), "unknown VERSIONINFO statement '" + cursor.Peek().text + "'");
    }
  }
  std::vector<VersionNode> children;
  ParseBlockBody(cursor, children);

  ByteWriter fixed;  // VS_FIXEDFILEINFO
  // The order is that of the structure's fields: thirteen 32-bit values, 52 bytes, which become
  // the root's wValueLength.
  for (uint32_t value : {0xFEEF04BDu, 0x00010000u, fileVersion[0], fileVersion[1], productVersion[0],
                         productVersion[1], flagsMask, flags, os, fileType, subtype, 0u, 0u})
    fixed.U32(value);
  ByteWriter out;
  WriteNode(out, u"VS_VERSION_INFO", 0, static_cast<uint16_t>(fixed.size()), fixed.bytes(), children);
  return out.Take();
}

}  // namespace rescomp
