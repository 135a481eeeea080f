#include "directory.h"

#include <algorithm>
#include <cstdio>

#include "base/resource_format.h"
#include "byte_writer.h"

namespace rescomp {

std::vector<uint8_t> BuildDirectory(const Script& script) {
  std::vector<Resource> resources = StringBlocks(script.strings);
  resources.insert(resources.end(), script.resources.begin(), script.resources.end());
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return a.type != b.type ? a.type < b.type : a.name != b.name ? a.name < b.name : a.language < b.language;
  });

  using qvx::base::ResourceDirectoryHeader;
  using qvx::base::ResourceEntry;
  ByteWriter out;
  for (char c : qvx::base::kResourceMagic) out.U8(static_cast<uint8_t>(c));
  out.U32(qvx::base::kResourceFormatVersion);
  out.U32(static_cast<uint32_t>(resources.size()));
  out.U32(0);
  size_t offset = sizeof(ResourceDirectoryHeader) + resources.size() * sizeof(ResourceEntry);
  for (const Resource& resource : resources) {
    offset = (offset + 7) / 8 * 8;
    out.U32(resource.type);
    out.U32(resource.name);
    out.U16(resource.language);
    out.U16(0);
    out.U32(static_cast<uint32_t>(offset));
    out.U32(static_cast<uint32_t>(resource.data.size()));
    offset += resource.data.size();
  }
  for (const Resource& resource : resources) {
    out.Align(8);
    out.Append(resource.data);
  }
  return out.Take();
}

std::string DirectorySource(const std::vector<uint8_t>& directory, const std::string& scriptName) {
  std::string source = "// Compiled from " + scriptName + " by rescomp; do not edit.\n";
  source += "extern \"C\" __attribute__((visibility(\"default\"), used, aligned(16), section(\"";
  source += qvx::base::kResourceSection;
  source += "\"))) const unsigned char ";
  source += qvx::base::kResourceSymbol;
  source += "[" + std::to_string(directory.size()) + "] = {";
  for (size_t i = 0; i < directory.size(); ++i) {
    char byte[16];
    std::snprintf(byte, sizeof byte, "%s0x%02x,", i % 16 == 0 ? "\n  " : "", directory[i]);
    source += byte;
  }
  source += "\n};\n";
  return source;
}

}  // namespace rescomp
