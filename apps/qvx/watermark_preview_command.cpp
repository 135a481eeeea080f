/*
 * Turns one stored watermark into a PNG of its preview box. Parse settles all arguments before the
 * printer is opened, so a usage error stops the run early. The named watermark is applied to a
 * fresh settings record, whose first watermark slot Panelkit draws into a raster device context.
 * The picture is encoded before that context is deleted, and the output file is written only once
 * drawing and encoding have succeeded.
 */
#include "watermark_preview_command.h"

#include <qvx_platform.h>
#include <winbase.h>
#include <winspool.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "panelkit_module.h"
#include "printer_handle.h"
#include "requested_file.h"
#include "watermark_choice.h"

namespace qvx {
namespace {

// The editor's preview box: a page-shaped control at screen resolution inside a one-pixel border.
constexpr int kScreenDpi = 96;
constexpr int kBorder = 1;

struct PreviewOptions {
  std::string printer, name, output;
  int width = 170, height = 220;
};

PreviewOptions Parse(Args args) {
  PreviewOptions options;
  std::optional<std::string> name;
  for (size_t i = 0; i < args.size(); ++i) {
    // Advances the loop's own index, so the loop never sees the value as an option or a NAME; a
    // value that starts with '-' is taken as it is.
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError(args[i] + " needs a value");
      return args[++i];
    };
    if (args[i] == "-P") {
      options.printer = value();
    } else if (args[i] == "-o") {
      options.output = value();
    } else if (args[i] == "--size") {
      const std::string& size = value();
      const size_t x = size.find('x');
      // The number must fill its whole text: 170x220 splits at the first x into 170 and 220, while
      // 170x220x3 fails because 220x3 leaves characters over.
      const auto number = [&](std::string_view text, int* out) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
        return error == std::errc() && end == text.data() + text.size() && *out >= 16 && *out <= 4096;
      };
      if (x == std::string::npos || !number(std::string_view(size).substr(0, x), &options.width) ||
          !number(std::string_view(size).substr(x + 1), &options.height))
        throw UsageError("--size must be WIDTHxHEIGHT, each from 16 to 4096 pixels, not '" + size + "'");
    } else if (args[i].size() > 1 && args[i].front() == '-') {
      throw UsageError("unknown option '" + args[i] + "'");
    } else if (name) {
      throw UsageError("preview takes one NAME");
    } else {
      name = args[i];
    }
  }
  if (options.printer.empty()) throw UsageError("-P PRINTER is required");
  if (!name) throw UsageError("preview needs the NAME of a stored watermark");
  if (options.output.empty()) throw UsageError("-o FILE.png is required");
  options.name = *name;
  return options;
}

}  // namespace

int RunWatermarkPreview(Args args) {
  const PreviewOptions options = Parse(args);
  Printer printer(options.printer);
  // The library as the user sees it, a new user's default watermarks included.
  printer.TouchPreferences();
  PluginDevmode record{};
  WatermarkOptions choice;
  choice.first = options.name;
  ApplyWatermarkChoice(choice, printer, &record);

  const PanelkitModule panelkit(printer.handle());
  const HDC hdc = QvxCreateRasterDc(options.width, options.height, kScreenDpi);
  if (hdc == nullptr) throw Failure("cannot make a picture of that size");
  // The border counts on both sides, so the area inside it matches the raster: width 170 gives a
  // right edge of 100 + 170 + 2 = 272.
  const RECT screen{100, 100, 100 + options.width + 2 * kBorder, 100 + options.height + 2 * kBorder};
  const HWND window = QvxCreateRectWindow(screen, kBorder);
  const int painted = panelkit.DrawWatermarkPreview(hdc, window, record.watermarkFirst);
  const std::vector<unsigned char> png = painted == 1 ? QvxRasterPngBytes(hdc) : std::vector<unsigned char>{};
  QvxDestroyRectWindow(window);
  DeleteDC(hdc);
  // Both failures wait until the window and the device context are released, as a throw would not
  // free these plain handles.
  if (painted != 1) throw Failure("the watermark's dynamic text cannot be previewed");
  if (png.empty()) throw Failure("cannot make the picture's PNG");
  WriteRequestedFile(options.output, png.data(), png.size(), 0666);
  return 0;
}

}  // namespace qvx
