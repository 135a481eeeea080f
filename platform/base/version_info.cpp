// Version resources of module files: read from the file's resource section, walked as the
// published VS_VERSIONINFO tree.
#include <winver.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/case_map.h"
#include "base/module_resources.h"
#include "base/unicode.h"

namespace {

constexpr uint32_t kVersionType = 16;  // RT_VERSION

// The version resource of a module file, or empty with the last error set.
std::vector<unsigned char> ReadVersionResource(LPCWSTR path) {
  if (path == nullptr || *path == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  DWORD error = ERROR_SUCCESS;
  const std::vector<unsigned char> section = qvx::base::ReadResourceSection(qvx::base::ToUtf8(path), &error);
  if (section.empty()) {
    // A module without a resource section is reported like one whose section holds no version
    // resource.
    SetLastError(error == ERROR_RESOURCE_DATA_NOT_FOUND ? ERROR_RESOURCE_TYPE_NOT_FOUND : error);
    return {};
  }
  // The constructor checks each entry against the section's size, so the offsets used for the copy
  // below stay inside it.
  const qvx::base::ResourceDirectory directory(section.data(), section.size());
  if (!directory.valid()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return {};
  }
  // The first version resource, whatever its name (VS_VERSION_INFO by convention).
  for (uint32_t i = 0; i < directory.count(); ++i) {
    const qvx::base::ResourceEntry entry = directory.Entry(i);
    if (entry.type == kVersionType)
      return {section.begin() + entry.offset, section.begin() + entry.offset + entry.size};
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return {};
}

// One node of the tree: { wLength, wValueLength, wType, szKey, padding, Value, padding, Children }.
struct VersionNode {
  const unsigned char* start;
  uint16_t length;
  uint16_t valueLength;
  uint16_t type;
  std::u16string_view key;
  const unsigned char* value;
  const unsigned char* children;  // first child
};

size_t AlignUp(size_t offset) { return (offset + 3) & ~size_t{3}; }

// The node at `start`, which must lie within `limit` bytes; nothing when it does not.
std::optional<VersionNode> ReadNode(const unsigned char* start, size_t limit) {
  // Six bytes hold the three 16-bit header fields, the least that can be read before wLength is
  // known.
  if (limit < 6) return std::nullopt;
  VersionNode node{start};
  std::memcpy(&node.length, start, 2);
  std::memcpy(&node.valueLength, start + 2, 2);
  std::memcpy(&node.type, start + 4, 2);
  // From here on wLength is the bound. Refusing less than 6 also means that FindChild moves
  // forward with each child.
  if (node.length < 6 || node.length > limit) return std::nullopt;
  const auto* key = reinterpret_cast<const char16_t*>(start + 6);
  size_t keyUnits = 0;
  while (6 + (keyUnits + 1) * 2 <= node.length && key[keyUnits] != 0) ++keyUnits;
  // The key scan can also stop at the node's end, so this makes sure that a terminator was found
  // inside the node.
  if (6 + (keyUnits + 1) * 2 > node.length) return std::nullopt;
  node.key = std::u16string_view(key, keyUnits);
  // Offsets are aligned from the node's start, which works because nodes begin on 32-bit
  // boundaries. For "VS_VERSION_INFO", 6 + 32 = 38 becomes 40, and a 52-byte value puts the
  // children at 92.
  const size_t valueOffset = AlignUp(6 + (keyUnits + 1) * 2);
  // Text values count characters, binary ones bytes.
  const size_t valueBytes = node.type == 1 ? node.valueLength * size_t{2} : node.valueLength;
  if (valueOffset + valueBytes > node.length) return std::nullopt;
  node.value = start + valueOffset;
  // For a node without children, rounding up can put this past the node's end; FindChild compares
  // it with the end before reading.
  node.children = start + AlignUp(valueOffset + valueBytes);
  return node;
}

bool KeysEqual(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (qvx::base::ToUpperUnit(a[i]) != qvx::base::ToUpperUnit(b[i])) return false;
  return true;
}

// Looks at direct children only and returns the first whose key matches without regard to case. A
// malformed child ends the search, since its length cannot be used to reach the next one.
std::optional<VersionNode> FindChild(const VersionNode& parent, std::u16string_view key) {
  const unsigned char* end = parent.start + parent.length;
  for (const unsigned char* at = parent.children; at < end;) {
    const auto child = ReadNode(at, static_cast<size_t>(end - at));
    if (!child) return std::nullopt;
    if (KeysEqual(child->key, key)) return child;
    // wLength leaves out the padding between siblings, so it is rounded up: a child of length 38
    // is followed by one at 40.
    at += AlignUp(child->length);
  }
  return std::nullopt;
}

}  // namespace

extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle != nullptr) *lpdwHandle = 0;
  // The size is 0 when the resource cannot be read, with the last error already set by
  // ReadVersionResource.
  return static_cast<DWORD>(ReadVersionResource(lptstrFilename).size());
}

extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (lpData == nullptr || dwLen == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<unsigned char> resource = ReadVersionResource(lptstrFilename);
  // Covers a failed read, which gives an empty vector, as well as data too short for a node
  // header.
  if (resource.size() < 6) return FALSE;
  const size_t copied = resource.size() < dwLen ? resource.size() : dwLen;
  std::memcpy(lpData, resource.data(), copied);
  // A cut copy says so in its root length, so walking it never leaves the buffer.
  if (copied < resource.size() && copied >= 2) {
    // A 400-byte resource copied into 100 bytes gets a root length of 100, and ReadNode then
    // refuses a child that runs past it.
    const auto length = static_cast<uint16_t>(copied);
    std::memcpy(lpData, &length, 2);
  }
  return TRUE;
}

extern "C" BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) return FALSE;
  const auto* start = static_cast<const unsigned char*>(pBlock);
  // The call is given no buffer size, so the root's own wLength serves as the limit for the whole
  // walk.
  uint16_t rootLength = 0;
  std::memcpy(&rootLength, start, 2);
  auto node = ReadNode(start, rootLength);
  if (!node) return FALSE;
  std::u16string_view path(lpSubBlock);
  while (!path.empty()) {
    // Separators are skipped one by one, so leading and doubled ones do not matter, and a path of
    // just "\" stays at the root, whose value is the VS_FIXEDFILEINFO.
    if (path.front() == u'\\') {
      path.remove_prefix(1);
      continue;
    }
    const size_t end = path.find(u'\\');
    // For the last part find gives npos, and substr then takes all that remains. Each part is
    // looked up among the children of the node found before it.
    node = FindChild(*node, path.substr(0, end));
    if (!node) return FALSE;
    path.remove_prefix(end == std::u16string_view::npos ? path.size() : end);
  }
  *lplpBuffer = const_cast<unsigned char*>(node->value);
  // The length is in the node's own units: characters with the terminator for text, bytes for
  // binary values.
  if (puLen != nullptr) *puLen = node->valueLength;
  return node->valueLength != 0 ? TRUE : FALSE;
}
