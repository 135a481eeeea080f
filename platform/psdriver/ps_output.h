// The job stream on its way out: bytes collect in one fixed block that goes to the sink when it is
// full, so a job of any length needs the same memory.
#pragma once

#include <windef.h>

#include <functional>
#include <string_view>
#include <vector>

namespace qvx::psdriver {

class PsOutput {
 public:
  // The sink takes one finished block; false when it could not.
  using Sink = std::function<bool(const BYTE* bytes, DWORD size)>;

  static constexpr size_t kBlockSize = 64 * 1024;

  explicit PsOutput(Sink sink);

  void Write(std::string_view bytes);
  // Hands the partly filled block to the sink.
  void Flush();
  // False once the sink has refused a block; later bytes are dropped.
  bool Ok() const { return ok_; }

 private:
  Sink sink_;
  std::vector<BYTE> block_;
  bool ok_ = true;
};

}  // namespace qvx::psdriver
