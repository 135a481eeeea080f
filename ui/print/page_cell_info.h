// The input of application escape 0x1000E: one reduced page of a sheet that a printing program
// announces so that its watermark is drawn into that page's cell.
//
// Only the fields below are read. The device mode to draw with travels in the payload itself:
// the 32-bit value at offset 36 is its byte offset from the start of the payload (0: none), so the
// reference means the same in every process and for every pointer width. The device mode must
// lie wholly inside the cjInput bytes of the payload.
#pragma once

#include <wingdi.h>

#include <cstddef>
#include <optional>

namespace panelkit {

inline constexpr size_t kPageCellPageNumberOffset = 20;  // 32-bit page number
inline constexpr size_t kPageCellDevmodeOffset = 36;     // 32-bit reference to the public device mode
inline constexpr size_t kPageCellRectOffset = 40;        // left, top, right, bottom: 32-bit device units
inline constexpr size_t kPageCellScaleOffset = 88;       // 32-bit float
inline constexpr int kPageCellMinimumSize = 92;

struct PageCell {
  int pageNumber;
  DEVMODEW devmode;  // an aligned copy of the one in the payload
  RECT cell;
  float scale;
};

// The fields of a payload of size bytes; nothing when it is missing, too short, or its device mode
// does not lie wholly inside it.
std::optional<PageCell> ReadPageCell(const void* payload, int size);

}  // namespace panelkit
