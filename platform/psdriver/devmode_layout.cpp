/*
 * Finds, checks and edits the parts of a device mode inside one block of memory. CorePart
 * validates the core record behind the public part, the selection functions read and change its
 * keyword table, and PluginSections starts where that record ends and follows the section headers.
 * The pointers they return lead into the caller's block and last only as long as it does.
 * DevmodeBuffer supplies storage aligned so that the sections are aligned too.
 */
#include "psdriver/devmode_layout.h"

#include <cstdlib>
#include <new>

namespace qvx::psdriver {

namespace {

// A field without a terminator inside its capacity matches nothing.
bool KeywordEquals(const char (&field)[kKeywordCapacity], std::string_view keyword) {
  const size_t length = strnlen(field, kKeywordCapacity);
  return length < kKeywordCapacity && std::string_view(field, length) == keyword;
}

// Accepts 1 to 40 characters. Zeroing first supplies the terminator and removes the rest of a
// longer earlier keyword.
bool CopyKeyword(char (&field)[kKeywordCapacity], std::string_view keyword) {
  if (keyword.empty() || keyword.size() >= kKeywordCapacity) return false;
  std::memset(field, 0, kKeywordCapacity);
  std::memcpy(field, keyword.data(), keyword.size());
  return true;
}

}  // namespace

const CoreDevmode* CorePart(const DEVMODEW* devmode) {
  // The sizes are tested before the core record is touched, since it can be read only if the
  // private part is large enough for it.
  if (devmode == nullptr || devmode->dmSize < sizeof(DEVMODEW) || devmode->dmDriverExtra < sizeof(CoreDevmode))
    return nullptr;
  const auto* core = reinterpret_cast<const CoreDevmode*>(reinterpret_cast<const std::byte*>(devmode) + devmode->dmSize);
  // A dwSize larger than this struct is accepted as long as it fits the private part;
  // PluginSections then skips by the declared size.
  if (core->dwSignature != kCoreDevmodeSignature || core->dwSize < sizeof(CoreDevmode) ||
      core->dwSize > devmode->dmDriverExtra || core->selectionCount > kMaxFeatureSelections)
    return nullptr;
  return core;
}

CoreDevmode* CorePart(DEVMODEW* devmode) {
  return const_cast<CoreDevmode*>(CorePart(static_cast<const DEVMODEW*>(devmode)));
}

const char* SelectedOption(const CoreDevmode& core, std::string_view feature) {
  for (DWORD i = 0; i < core.selectionCount && i < kMaxFeatureSelections; ++i) {
    const FeatureSelection& selection = core.selections[i];
    if (KeywordEquals(selection.feature, feature) && memchr(selection.option, 0, kKeywordCapacity) != nullptr)
      return selection.option;
  }
  return nullptr;
}

// Replaces the option in place if the feature is already listed, otherwise appends an entry. A
// full table therefore still accepts changes to features it holds.
bool SetSelectedOption(CoreDevmode& core, std::string_view feature, std::string_view option) {
  if (option.empty() || option.size() >= kKeywordCapacity) return false;
  for (DWORD i = 0; i < core.selectionCount && i < kMaxFeatureSelections; ++i)
    if (KeywordEquals(core.selections[i].feature, feature)) return CopyKeyword(core.selections[i].option, option);
  if (core.selectionCount >= kMaxFeatureSelections) return false;
  FeatureSelection& added = core.selections[core.selectionCount];
  // The count is raised only after both copies succeed, so a half-written entry stays outside the
  // table.
  if (!CopyKeyword(added.feature, feature) || !CopyKeyword(added.option, option)) return false;
  ++core.selectionCount;
  return true;
}

std::vector<PluginSection> PluginSections(DEVMODEW* devmode) {
  std::vector<PluginSection> sections;
  const CoreDevmode* core = CorePart(devmode);
  if (core == nullptr) return sections;
  const size_t end = DevmodeTotalSize(devmode);
  auto* bytes = reinterpret_cast<std::byte*>(devmode);
  // With a dmSize of 220 and a core dwSize of 5264 the core ends at 5484 and the first section
  // starts at 5488.
  for (size_t offset = AlignSection(size_t{devmode->dmSize} + core->dwSize);
       offset + sizeof(OEM_DMEXTRAHEADER) <= end;) {
    auto* header = reinterpret_cast<OEM_DMEXTRAHEADER*>(bytes + offset);
    // The lower bound also guarantees that the offset advances, so the walk ends.
    if (header->dwSize < sizeof(OEM_DMEXTRAHEADER) || header->dwSize > end - offset) break;
    sections.push_back(PluginSection{offset, header->dwSize, header});
    offset = AlignSection(offset + header->dwSize);
  }
  return sections;
}

DevmodeBuffer::DevmodeBuffer(size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  // aligned_alloc expects a multiple of the alignment. size_ keeps the requested number, so copies
  // do not include the padding.
  const size_t rounded = AlignSection(bytes);
  void* memory = std::aligned_alloc(kSectionAlignment, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  std::memset(memory, 0, rounded);
  storage_.reset(static_cast<std::byte*>(memory));
}

DevmodeBuffer DevmodeBuffer::CopyOf(const DEVMODEW* devmode) {
  // A null device mode has a total size of 0 and gives an empty buffer. Otherwise the source must
  // really have the bytes its two size fields declare.
  DevmodeBuffer copy(DevmodeTotalSize(devmode));
  if (copy) std::memcpy(copy.get(), devmode, copy.size());
  return copy;
}

// The memory comes from aligned_alloc, so it must go back through free and not delete[].
void DevmodeBuffer::Free::operator()(std::byte* bytes) const { std::free(bytes); }

}  // namespace qvx::psdriver
