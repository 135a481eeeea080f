/*
 * Carries the watermark options from the command line into the job's device mode record and, for
 * some jobs, to the driver page by page. ParseWatermarkOption only collects values, and
 * ApplyWatermarkChoice checks how they fit together once all are known. PageCells reads the
 * finished record, so it has to be built after that step. Its two calls then bracket the content
 * of each page, and one of them at most sends the escape.
 */
#include "watermark_choice.h"

#include <winspool.h>

#include <cstring>
#include <vector>

#include "devmode_defaults.h"
#include "panelkit_module.h"
#include "private_escape.h"
#include "text_codes.h"

namespace qvx {
namespace {

// Where the public device mode sits in the per-page watermark escape's payload: after the fixed
// fields, at an offset that keeps it aligned.
constexpr size_t kDevmodeOffset = 96;
// The device mode must not overlap the fixed fields in front of it.
static_assert(kDevmodeOffset >= kPageCellMinimumSize);

// One definition of the library, read by the plug-in's own store over a defaulted record, as the
// Watermark page reads it.
void ReadWatermark(const PanelkitModule& panelkit, const std::string& name, WatermarkSpec* watermark) {
  const std::u16string wideName = FromUtf8(name);
  if (wideName.empty() || !panelkit.ReadWatermark(wideName, watermark))
    throw Failure("no watermark named '" + name + "' in your watermarks for this printer's driver");
}

}  // namespace

bool ParseWatermarkOption(Args args, size_t* i, WatermarkOptions* options) {
  const std::string& option = args[*i];
  const auto value = [&]() -> const std::string& {
    if (*i + 1 == args.size()) throw UsageError(option + " needs a value");
    // Moves the caller's index onto the value, so the caller's own loop step then goes past both.
    return args[++*i];
  };
  if (option == "--watermark") {
    options->first = value();
  } else if (option == "--watermark-other") {
    options->other = value();
  } else if (option == "--watermark-order") {
    const std::string& order = value();
    if (order != "first-other" && order != "odd-even")
      throw UsageError("--watermark-order must be one of first-other, odd-even, not '" + order + "'");
    options->order = order;
  } else if (option == "--watermark-over") {
    options->overPage = true;
  } else {
    return false;
  }
  return true;
}

void ApplyWatermarkChoice(const WatermarkOptions& options, const Printer& printer, PluginDevmode* record) {
  if (!options.first) {
    if (options.other || options.order || options.overPage)
      throw UsageError("--watermark-other, --watermark-order and --watermark-over need --watermark NAME");
    return;
  }
  if (options.other.has_value() != options.order.has_value())
    throw UsageError("--watermark-other NAME and --watermark-order go together");
  SetWatermarkDefaults(&record->watermarkFirst);
  SetWatermarkDefaults(&record->watermarkOther);
  record->watermarksOn = 1;
  // 1 puts the first watermark on every page, 2 alternates odd and even pages, and 3 sets the
  // first page apart from the others.
  record->watermarkOrder = !options.order ? 1 : *options.order == "odd-even" ? 2 : 3;
  const PanelkitModule panelkit(printer.handle());
  ReadWatermark(panelkit, *options.first, &record->watermarkFirst);
  if (options.other) ReadWatermark(panelkit, *options.other, &record->watermarkOther);
  record->watermarkOverPage = options.overPage ? 1 : 0;
}

PageCells::PageCells(const PluginDevmode& record, const DEVMODEW& devmode)
    : active_(record.watermarksOn != 0 && record.watermarkByEscape != 0),
      overPage_(record.watermarkOverPage != 0),
      devmode_(devmode) {}

void PageCells::BeforeContent(HDC hdc) {
  // Counts before the test, so the first page is number 1 and AfterContent announces the same
  // number as its BeforeContent.
  ++page_;
  if (active_ && !overPage_) Announce(hdc);
}

void PageCells::AfterContent(HDC hdc) {
  if (active_ && overPage_) Announce(hdc);
}

void PageCells::Announce(HDC hdc) const {
  // Zero-filled, so any byte of the payload not set below is 0.
  std::vector<char> payload(kDevmodeOffset + sizeof(DEVMODEW), '\0');
  const auto put = [&payload](size_t offset, const auto& value) {
    // Copies as many bytes as the value's type has, which is why the numbers are cast to the exact
    // type of their field at the call.
    std::memcpy(payload.data() + offset, &value, sizeof(value));
  };
  const RECT cell{0, 0, GetDeviceCaps(hdc, PHYSICALWIDTH), GetDeviceCaps(hdc, PHYSICALHEIGHT)};
  put(kPageCellPageNumberOffset, static_cast<INT>(page_));
  put(kPageCellDevmodeOffset, static_cast<DWORD>(kDevmodeOffset));
  put(kPageCellRectOffset, cell);
  put(kPageCellScaleOffset, 1.0f);
  // Only the public DEVMODEW structure is sent, without any private driver data that may follow it
  // in the job's device mode.
  put(kDevmodeOffset, devmode_);
  ExtEscape(hdc, ESCAPE_WATERMARK_PLACEMENT, static_cast<int>(payload.size()), payload.data(), 0, nullptr);
}

}  // namespace qvx
