#include "psdriver/ps_output.h"

#include <algorithm>

namespace qvx::psdriver {

PsOutput::PsOutput(Sink sink) : sink_(std::move(sink)) { block_.reserve(kBlockSize); }

void PsOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t room = kBlockSize - block_.size();
    const size_t take = std::min(room, bytes.size());
    // As bytes, so that the copy is one move of memory rather than a conversion per character.
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
    block_.insert(block_.end(), data, data + take);
    bytes.remove_prefix(take);
    if (block_.size() == kBlockSize) Flush();
  }
}

void PsOutput::Flush() {
  if (block_.empty()) return;
  if (ok_ && !sink_(block_.data(), static_cast<DWORD>(block_.size()))) ok_ = false;
  block_.clear();
}

}  // namespace qvx::psdriver
