// Inserting text into the job stream at the core driver's current point.
#pragma once

#include <prcomoem.h>

#include <cstddef>
#include <memory>

namespace jobscribe {

// Every formatted PJL or PostScript line gets a fresh buffer of this size; a longer text is cut
// one byte short of it.
inline constexpr size_t LINE_BUFFER_SIZE = 2048;

// Writes the bytes of a NUL-terminated text, without the terminator, through DrvWriteSpoolBuf.
// Nothing is written for an empty text; the core driver's answer is not looked at.
void WriteToSpool(IPrintCorePS2* core, PDEVOBJ pdevobj, const char* text);

// One line under construction. When its buffer cannot be allocated every operation does
// nothing, so the line is skipped.
class SpoolLine {
 public:
  explicit SpoolLine(size_t capacity = LINE_BUFFER_SIZE);

  // Appends printf-formatted text, cut to the buffer's capacity.
  SpoolLine& Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes what was built (nothing when it is empty or unallocated).
  void WriteTo(IPrintCorePS2* core, PDEVOBJ pdevobj) const;

 private:
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

}  // namespace jobscribe
