// The binary resource directory that the resource compiler places in a module: a header, a
// table of entries sorted by type and name, and each resource's bytes, 8-byte aligned. The
// directory sits in its own ELF section (kResourceSection), so a module file's resources can be
// read without loading it, and behind an exported symbol (kResourceSymbol) for loaded modules.
// Resource data uses the platform's published layouts (string blocks of 16 counted strings,
// VS_VERSIONINFO, DLGTEMPLATEEX), little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qvx::base {

inline constexpr char kResourceSection[] = ".qvxrsrc";
inline constexpr char kResourceSymbol[] = "qvx_resource_directory";
inline constexpr char kResourceMagic[4] = {'Q', 'V', 'R', 'S'};
inline constexpr uint32_t kResourceFormatVersion = 1;

struct ResourceDirectoryHeader {
  char magic[4];
  uint32_t version;
  uint32_t count;
  uint32_t reserved;
};
static_assert(sizeof(ResourceDirectoryHeader) == 16);

struct ResourceEntry {
  uint32_t type;  // RT_STRING, RT_DIALOG, RT_VERSION, ...
  uint32_t name;  // numeric identifier; string blocks are numbered id / 16 + 1
  uint16_t language;
  uint16_t reserved;
  uint32_t offset;  // from the start of the directory
  uint32_t size;
};
static_assert(sizeof(ResourceEntry) == 20);

// A directory checked to lie within `size` bytes; every entry's data is inside it.
class ResourceDirectory {
 public:
  ResourceDirectory(const void* data, size_t size) : bytes_(static_cast<const unsigned char*>(data)), size_(size) {
    ResourceDirectoryHeader header{};
    if (bytes_ == nullptr || size_ < sizeof header) return;
    std::memcpy(&header, bytes_, sizeof header);
    if (std::memcmp(header.magic, kResourceMagic, 4) != 0 || header.version != kResourceFormatVersion) return;
    if (header.count > (size_ - sizeof header) / sizeof(ResourceEntry)) return;
    for (uint32_t i = 0; i < header.count; ++i) {
      const ResourceEntry entry = Entry(i);
      if (entry.offset > size_ || entry.size > size_ - entry.offset) return;
    }
    count_ = header.count;
    valid_ = true;
  }

  bool valid() const { return valid_; }
  uint32_t count() const { return count_; }
  const unsigned char* bytes() const { return bytes_; }

  ResourceEntry Entry(uint32_t index) const {
    ResourceEntry entry{};
    std::memcpy(&entry, bytes_ + sizeof(ResourceDirectoryHeader) + index * sizeof(ResourceEntry), sizeof entry);
    return entry;
  }

  // Index of the first entry of that type and name, or -1.
  long Find(uint32_t type, uint32_t name) const {
    for (uint32_t i = 0; i < count_; ++i) {
      const ResourceEntry entry = Entry(i);
      if (entry.type == type && entry.name == name) return static_cast<long>(i);
    }
    return -1;
  }

 private:
  const unsigned char* bytes_;
  size_t size_;
  uint32_t count_ = 0;
  bool valid_ = false;
};

}  // namespace qvx::base
