// The payload of application escape 0x1000E over arbitrary bytes: read as Panelkit reads it, and
// its cell, scale, page number and device mode used to draw a watermark, as the document events
// do, on a memory device context.
//
// Input: the payload itself.
#include <wingdi.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "devmode_defaults.h"
#include "page_cell_info.h"
#include "panelkit_module.h"
#include "watermark_drawing.h"

namespace {

const HANDLE kPrinter = reinterpret_cast<HANDLE>(0x1234);

void Check(bool condition) {
  if (!condition) std::abort();
}

PluginDevmode Record() {
  PluginDevmode record{};
  SetDevmodeDefaults(&record);
  record.watermarksOn = TRUE;
  record.watermarkByEscape = TRUE;
  const std::u16string text = u"Page %pagenumber%";
  text.copy(record.watermarkFirst.text, text.size());
  record.watermarkFirst.dynamicText = TRUE;
  record.watermarkFirst.fontSize = 48;
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return UsePanelkitModule(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The payload at exactly its size, so the address sanitizer sees any read past it.
  std::vector<uint8_t> payload(data, data + size);
  const std::optional<panelkit::PageCell> cell =
      panelkit::ReadPageCell(payload.empty() ? nullptr : payload.data(), static_cast<int>(size));
  if (!cell) return 0;
  Check(size >= kPageCellMinimumSize);
  static const PluginDevmode record = Record();
  const HDC hdc = CreateCompatibleDC(nullptr);
  panelkit::DrawWatermark(hdc, kPrinter, &record, &cell->devmode, &record.watermarkFirst, cell->pageNumber, true,
                          &cell->cell, cell->scale);
  DeleteDC(hdc);
  return 0;
}
