/*
 * Turns the raw bytes of an escape's input into a PageCell, checking the size and the device
 * mode's position before copying. ReadAt and the plain memcpy calls take every field by value, so
 * the result does not depend on the payload's alignment or lifetime.
 */
#include "page_cell_info.h"

#include <cstring>

namespace panelkit {
namespace {

template <typename T>
T ReadAt(const BYTE* payload, size_t offset) {
  T value;
  std::memcpy(&value, payload + offset, sizeof(value));
  return value;
}

}  // namespace

std::optional<PageCell> ReadPageCell(const void* data, int size) {
  if (size < kPageCellMinimumSize || data == nullptr) return std::nullopt;
  const auto* payload = static_cast<const BYTE*>(data);
  const auto devmodeOffset = ReadAt<DWORD>(payload, kPageCellDevmodeOffset);
  // The order matters: the subtraction is unsigned and would wrap if the offset were past the end.
  // With a DEVMODEW of 220 bytes, a 300-byte payload accepts offset 80 and refuses 81, which
  // leaves only 219.
  if (devmodeOffset == 0 || devmodeOffset > static_cast<DWORD>(size) ||
      static_cast<DWORD>(size) - devmodeOffset < sizeof(DEVMODEW))
    return std::nullopt;
  PageCell cell{};
  cell.pageNumber = ReadAt<INT>(payload, kPageCellPageNumberOffset);
  // The payload need not be aligned for a device mode: the copy is.
  std::memcpy(&cell.devmode, payload + devmodeOffset, sizeof(cell.devmode));
  std::memcpy(&cell.cell, payload + kPageCellRectOffset, sizeof(cell.cell));
  cell.scale = ReadAt<float>(payload, kPageCellScaleOffset);
  return cell;
}

}  // namespace panelkit
