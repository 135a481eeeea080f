// Little-endian binary output for resource data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// Every multi-byte value is built from U8 calls, low byte first, so the output is the same on any
// host: U16(0x1234) appends 34 12.
class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
  }
  // UTF-16 units, then a terminator when asked.
  void Wide(const std::u16string& text, bool terminate = true) {
    for (char16_t unit : text) U16(unit);
    if (terminate) U16(0);
  }
  // Pads with zeros relative to the start of this buffer; a size of 6 aligned to 4 becomes 8, and
  // 8 stays 8.
  void Align(size_t alignment) {
    while (bytes_.size() % alignment != 0) U8(0);
  }
  // Overwrites only; both bytes must have been written already.
  void PatchU16(size_t at, uint16_t value) {
    bytes_[at] = static_cast<uint8_t>(value);
    bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
  }
  void Append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace rescomp
