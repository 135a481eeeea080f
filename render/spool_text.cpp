/*
 * Builds a line in a fixed buffer through chained Append calls and sends it to the core driver in
 * one write. The buffer stays terminated throughout, so WriteTo can measure it with strlen.
 */
#include "spool_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace jobscribe {

void WriteToSpool(IPrintCorePS2* core, PDEVOBJ pdevobj, const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0) return;
  DWORD written = 0;
  core->DrvWriteSpoolBuf(pdevobj, const_cast<char*>(text), static_cast<DWORD>(length), &written);
}

SpoolLine::SpoolLine(size_t capacity) : buffer_(new (std::nothrow) char[capacity]), capacity_(capacity) {
  if (buffer_) buffer_[0] = '\0';
}

SpoolLine& SpoolLine::Append(const char* format, ...) {
  if (!buffer_ || length_ + 1 >= capacity_) return *this;
  va_list args;
  va_start(args, format);
  const int added = std::vsnprintf(buffer_.get() + length_, capacity_ - length_, format, args);
  va_end(args);
  // vsnprintf returns the untruncated length. At 2000 of 2048, adding 100 characters stops at
  // 2047, and later appends do nothing.
  if (added > 0) length_ = std::min(length_ + static_cast<size_t>(added), capacity_ - 1);
  return *this;
}

void SpoolLine::WriteTo(IPrintCorePS2* core, PDEVOBJ pdevobj) const {
  if (buffer_) WriteToSpool(core, pdevobj, buffer_.get());
}

}  // namespace jobscribe
