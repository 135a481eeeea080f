// The full device mode the core driver hands around: the public DEVMODEW (dmSize bytes), then its
// private part (dmDriverExtra bytes) made of the core driver's own record, CoreDevmode, followed by
// one section per plug-in, each beginning with its OEM_DMEXTRAHEADER:
//
//   offset 0              DEVMODEW
//   dmSize                CoreDevmode (dwSize bytes)
//   next multiple of 8    plug-in section 1 (its header's dwSize bytes)
//   next multiple of 8    plug-in section 2 ...
//   dmSize + dmDriverExtra  end
//
// Sections start at multiples of 8 from the start of the device mode (the gaps are zero), so a
// device mode in 8-byte aligned storage hands each plug-in an aligned section. The plug-in
// sections follow the order of the driver's plug-in entries that declare one (plugin_host.h).
// Internal to the platform.
#pragma once

#include <printoem.h>
#include <wingdi.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

// 'QCPS', Q most significant, as the plug-ins write their signatures.
inline constexpr DWORD kCoreDevmodeSignature =
    (DWORD{'Q'} << 24) | (DWORD{'C'} << 16) | (DWORD{'P'} << 8) | DWORD{'S'};
inline constexpr DWORD kCoreDevmodeVersion = 1;
inline constexpr WORD kCoreDriverVersion = 0x0100;  // DEVMODEW.dmDriverVersion

// A feature keyword and an option keyword of the printer description, each terminated within its
// capacity (a description's keywords have at most 40 characters).
inline constexpr size_t kKeywordCapacity = 41;
inline constexpr size_t kMaxFeatureSelections = 64;

struct FeatureSelection {
  char feature[kKeywordCapacity];
  char option[kKeywordCapacity];
};

// The core driver's private record: the selected option of every feature of the description
// (page size, duplex, resolution, input slot, colour model, "%PagePerSheet", output order and the
// rest, by keyword), selections[0 .. selectionCount - 1], in the description's feature order.
struct CoreDevmode {
  DWORD dwSize;  // sizeof(CoreDevmode)
  DWORD dwSignature;
  DWORD dwVersion;
  DWORD selectionCount;
  FeatureSelection selections[kMaxFeatureSelections];
};

static_assert(sizeof(FeatureSelection) == 82);
static_assert(sizeof(CoreDevmode) == 16 + 82 * kMaxFeatureSelections);

inline constexpr size_t kSectionAlignment = 8;
inline constexpr size_t AlignSection(size_t offset) {
  return (offset + kSectionAlignment - 1) / kSectionAlignment * kSectionAlignment;
}

// Total bytes of a device mode: dmSize + dmDriverExtra.
inline size_t DevmodeTotalSize(const DEVMODEW* devmode) {
  return devmode == nullptr ? 0 : size_t{devmode->dmSize} + devmode->dmDriverExtra;
}

// The core part, or null when the device mode has no well-formed one (too short, another driver's
// signature, a selection count beyond the capacity).
const CoreDevmode* CorePart(const DEVMODEW* devmode);
CoreDevmode* CorePart(DEVMODEW* devmode);

// The selected option keyword of feature, or null when the core part holds no selection for it.
const char* SelectedOption(const CoreDevmode& core, std::string_view feature);
// Sets (or adds) the selection of feature. False when a keyword does not fit or the table is full.
bool SetSelectedOption(CoreDevmode& core, std::string_view feature, std::string_view option);

struct PluginSection {
  size_t offset;  // from the start of the device mode
  size_t size;    // the section header's dwSize
  OEM_DMEXTRAHEADER* header;
};

// The plug-in sections in order. The walk stops at the first section whose header does not fit,
// declares less than its header or runs past the end of the private part.
std::vector<PluginSection> PluginSections(DEVMODEW* devmode);

// A device mode in storage aligned for every section, with room for its declared size.
class DevmodeBuffer {
 public:
  DevmodeBuffer() = default;
  explicit DevmodeBuffer(size_t bytes);  // zero-filled
  // Copies DevmodeTotalSize(devmode) bytes.
  static DevmodeBuffer CopyOf(const DEVMODEW* devmode);

  DEVMODEW* get() const { return reinterpret_cast<DEVMODEW*>(storage_.get()); }
  size_t size() const { return size_; }
  explicit operator bool() const { return size_ != 0; }

 private:
  struct Free {
    void operator()(std::byte* bytes) const;
  };
  std::unique_ptr<std::byte[], Free> storage_;
  size_t size_ = 0;
};

}  // namespace qvx::psdriver
