// The core driver's part of the platform's interface for its programs: its device mode.
#include <qvx_platform.h>

#include "psdriver/devmode_layout.h"

// False covers both a device mode without a core part and a selection that SetSelectedOption turns
// down.
bool QvxSelectDevmodeOption(DEVMODEW* devmode, std::string_view feature, std::string_view option) {
  qvx::psdriver::CoreDevmode* core = qvx::psdriver::CorePart(devmode);
  return core != nullptr && qvx::psdriver::SetSelectedOption(*core, feature, option);
}

// Signature and size must both match, so a section with the right signature but another size is
// passed over; the first match wins.
OEM_DMEXTRAHEADER* QvxFindPluginSection(DEVMODEW* devmode, DWORD signature, DWORD size) {
  for (const qvx::psdriver::PluginSection& section : qvx::psdriver::PluginSections(devmode))
    if (section.size == size && section.header->dwSignature == signature) return section.header;
  return nullptr;
}

// The pairs own their strings, so the result stays usable after the device mode is gone; without a
// core part it is empty.
std::vector<std::pair<std::string, std::string>> QvxDevmodeSelections(const DEVMODEW* devmode) {
  std::vector<std::pair<std::string, std::string>> selections;
  const qvx::psdriver::CoreDevmode* core = qvx::psdriver::CorePart(devmode);
  if (core == nullptr) return selections;
  for (DWORD i = 0; i < core->selectionCount; ++i)
    selections.emplace_back(core->selections[i].feature, core->selections[i].option);
  return selections;
}
