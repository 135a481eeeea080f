// qvx print's watermark options, and the per-page escape through which a printing program has
// the watermarks of booklet and N-up jobs drawn page by page.
#pragma once

#include <wingdi.h>

#include <optional>
#include <string>

#include "command.h"
#include "plugin_devmode.h"
#include "printer_handle.h"

namespace qvx {

struct WatermarkOptions {
  std::optional<std::string> first;  // --watermark: every page, or the first / odd pages
  std::optional<std::string> other;  // --watermark-other: the other / even pages
  std::optional<std::string> order;  // --watermark-order first-other|odd-even
  bool overPage = false;             // --watermark-over
};

// Takes the watermark option at args[*i], advancing *i past its value; false when args[*i] is
// not a watermark option. Throws qvx::UsageError for a missing or wrong value.
bool ParseWatermarkOption(Args args, size_t* i, WatermarkOptions* options);

// Copies the named definitions whole from the user's watermark library of the printer's driver
// into the record, as applying the Watermark page does: both slots reset first, then the order,
// the chosen definitions and under or over the page. Nothing changes when no watermark is named.
// Throws qvx::UsageError for inconsistent options and qvx::Failure for a name not in the library.
void ApplyWatermarkChoice(const WatermarkOptions& options, const Printer& printer, PluginDevmode* record);

// The pages of a job whose watermarks are drawn by escape (booklet and N-up jobs): each page is
// announced with the per-page watermark escape, under its content or, for watermarks over the
// page, after it. The reduced page is the whole logical page: the driver's N-up procedures place
// and scale it on the sheet. For other jobs the calls do nothing.
class PageCells {
 public:
  PageCells(const PluginDevmode& record, const DEVMODEW& devmode);
  // Right after the page has started; counts the page.
  void BeforeContent(HDC hdc);
  // Right before the page ends.
  void AfterContent(HDC hdc);

 private:
  void Announce(HDC hdc) const;

  bool active_;
  bool overPage_;
  DEVMODEW devmode_;
  int page_ = 0;
};

}  // namespace qvx
