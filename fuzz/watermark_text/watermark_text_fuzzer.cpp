// The dynamic-text expander of Panelkit over arbitrary watermark texts, in every mode, with the
// variables named in Panelkit's own string table (read from the built module).
//
// Input: one byte choosing the mode (its low two bits) and the page number (the rest), then the
// text as little-endian UTF-16.
#include <winbase.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "panelkit_module.h"
#include "watermark_text.h"

namespace {

// Any printer handle will do for the variables that do not ask the spooler.
const HANDLE kPrinter = reinterpret_cast<HANDLE>(0x1234);
constexpr SYSTEMTIME kInstant{2004, 3, 5, 5, 14, 7, 9, 0};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return UsePanelkitModule(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto mode = static_cast<panelkit::ExpandMode>((data[0] & 3) % 3);
  const int page = data[0] >> 2;
  std::u16string source;
  for (size_t at = 1; at + 1 < size; at += 2) source.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
  std::u16string output(panelkit::kExpansionCapacity, u'#');
  DWORD capacity = panelkit::kExpansionCapacity;
  if (panelkit::ExpandWatermarkText(kPrinter, nullptr, source.c_str(), page, &kInstant, mode, output.data(),
                                    &capacity)) {
    Check(capacity >= 1 && capacity <= panelkit::kExpansionCapacity);
    Check(output[capacity - 1] == u'\0');
  } else {
    Check(capacity == 0);
  }
  return 0;
}
