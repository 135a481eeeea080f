/*
 * Locates a module's resource directory in two ways: through an exported symbol when the module is
 * mapped, and through the section headers when only its file is at hand. For a mapped module the
 * symbol gives the address and its symbol table entry the length; the pair is remembered in a
 * process-wide cache behind one mutex. Unloading has to drop that entry, since another module may
 * later be mapped at the same handle.
 */
#include "base/module_resources.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <winerror.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "base/module_map.h"

namespace qvx::base {

namespace {

// Where each module's resource directory lies, found once: looking it up walks every loaded
// module, and a page of a dynamic watermark loads several strings.
struct DirectoryCache {
  // Held only around access to the map, not during the symbol lookup. Two threads may therefore
  // look up the same module at once; the later one stores the same pair again.
  std::mutex lock;
  std::map<HMODULE, std::pair<const void*, size_t>> found;
};

DirectoryCache& Directories() {
  static DirectoryCache cache;
  return cache;
}

}  // namespace

std::optional<ResourceDirectory> LoadedModuleResources(HMODULE module) {
  // Resolved before the cache is consulted, so nullptr and the program's real handle share one
  // entry.
  if (module == nullptr) module = ProgramModule();
  DirectoryCache& cache = Directories();
  {
    std::lock_guard guard(cache.lock);
    const auto it = cache.found.find(module);
    // A module unloaded behind the platform's back no longer holds the address.
    if (it != cache.found.end() && ModuleOfAddress(it->second.first) == module)
      return ResourceDirectory(it->second.first, it->second.second);
  }
  void* symbol = FindModuleSymbol(module, kResourceSymbol);
  if (symbol == nullptr) return std::nullopt;
  Dl_info info{};
  void* extra = nullptr;
  // dlsym yields only an address. RTLD_DL_SYMENT makes dladdr1 return the ELF symbol entry too,
  // whose st_size is the directory's length.
  if (dladdr1(symbol, &info, &extra, RTLD_DL_SYMENT) == 0 || extra == nullptr) return std::nullopt;
  const auto* entry = static_cast<const ElfW(Sym)*>(extra);
  ResourceDirectory directory(symbol, entry->st_size);
  // Only a valid directory reaches the cache. A failure is not remembered, so a module without
  // resources is looked up again on the next call.
  if (!directory.valid()) return std::nullopt;
  std::lock_guard guard(cache.lock);
  cache.found[module] = {symbol, entry->st_size};
  return directory;
}

void ForgetModuleResources(HMODULE module) {
  DirectoryCache& cache = Directories();
  std::lock_guard guard(cache.lock);
  cache.found.erase(module);
}

std::optional<ResourceBytes> FindResourceBytes(const ResourceDirectory& directory, uint32_t type, uint32_t name) {
  const long index = directory.Find(type, name);
  if (index < 0) return std::nullopt;
  const ResourceEntry entry = directory.Entry(static_cast<uint32_t>(index));
  // Nothing is copied: the result points into the directory's own bytes and must not outlive them.
  return ResourceBytes{directory.bytes() + entry.offset, entry.size};
}

namespace {

// Owns the descriptor and closes it once, hence no copying.
class FileReader {
 public:
  explicit FileReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ >= 0 && lseek(fd_, 0, SEEK_END) >= 0) size_ = static_cast<uint64_t>(lseek(fd_, 0, SEEK_END));
  }
  ~FileReader() {
    if (fd_ >= 0) close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool opened() const { return fd_ >= 0; }

  // Reads exactly `length` bytes at `offset`; false when they are not all in the file.
  bool Read(uint64_t offset, void* out, uint64_t length) const {
    // Subtracting avoids the wrap that offset + length could suffer with values taken from the
    // file. With size 120, offset 100 and length 30, 30 > 20 fails.
    if (offset > size_ || length > size_ - offset) return false;
    auto* bytes = static_cast<unsigned char*>(out);
    while (length > 0) {
      const ssize_t got = pread(fd_, bytes, length, static_cast<off_t>(offset));
      // Zero means the file became shorter after its size was taken; only an interrupted read is
      // tried again.
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        return false;
      }
      bytes += got;
      offset += static_cast<uint64_t>(got);
      length -= static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_ = 0;
};

}  // namespace

std::vector<unsigned char> ReadResourceSection(const std::string& path, DWORD* error) {
  *error = ERROR_RESOURCE_DATA_NOT_FOUND;
  FileReader file(path);
  if (!file.opened()) {
    *error = errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return {};
  }
  Elf64_Ehdr header{};
  // The entry size must match because section() steps by sizeof(Elf64_Shdr).
  if (!file.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff == 0)
    return {};
  auto section = [&](uint64_t index, Elf64_Shdr& out) {
    return file.Read(header.e_shoff + index * sizeof(Elf64_Shdr), &out, sizeof out);
  };
  // Many sections: the real counts live in section 0.
  uint64_t count = header.e_shnum;
  uint64_t names = header.e_shstrndx;
  Elf64_Shdr first{};
  if (!section(0, first)) return {};
  if (count == 0) count = first.sh_size;
  if (names == SHN_XINDEX) names = first.sh_link;
  Elf64_Shdr nameTable{};
  if (names >= count || !section(names, nameTable)) return {};
  constexpr size_t kNameLength = sizeof kResourceSection;  // with the terminator
  // Section 0 is the reserved null entry, so the search starts at 1.
  for (uint64_t i = 1; i < count; ++i) {
    Elf64_Shdr candidate{};
    if (!section(i, candidate)) return {};
    if (candidate.sh_type != SHT_PROGBITS || candidate.sh_name >= nameTable.sh_size ||
        nameTable.sh_size - candidate.sh_name < kNameLength)
      continue;
    char name[kNameLength];
    // The terminator is compared as well, so a longer name with the same beginning does not match.
    if (!file.Read(nameTable.sh_offset + candidate.sh_name, name, kNameLength) ||
        std::memcmp(name, kResourceSection, kNameLength) != 0)
      continue;
    // A module holds tens of kilobytes of resources; refuse absurd sizes rather than allocate them.
    constexpr uint64_t kMaxSection = 64u << 20;
    if (candidate.sh_size > kMaxSection) return {};
    std::vector<unsigned char> bytes(candidate.sh_size);
    if (!file.Read(candidate.sh_offset, bytes.data(), bytes.size())) return {};
    *error = ERROR_SUCCESS;
    return bytes;
  }
  // No section matched; *error still holds the value set on entry.
  return {};
}

}  // namespace qvx::base
