// qvx watermark: lists the current user's watermark library for a printer's driver and shows one
// stored watermark, field by field.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "devmode_fields.h"
#include "printer_handle.h"
#include "watermark_library.h"
#include "watermark_preview_command.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx watermark list -P PRINTER\n"
    "       qvx watermark show -P PRINTER NAME\n"
    "       qvx watermark preview -P PRINTER NAME -o FILE.png [--size WIDTHxHEIGHT]";

void Write(const std::string& text) {
  // The flush brings out errors that buffering would hide until exit, such as a full disk, while
  // they can still be reported as a Failure.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw Failure(std::string("cannot write the listing: ") + std::strerror(errno));
}

void List(Printer& printer) {
  std::string listing;
  // The listing is complete before anything is written, so a lookup that throws leaves no partial
  // output.
  for (const std::string& name : WatermarkNames(printer)) listing += name + "\n";
  Write(listing);
}

void Show(Printer& printer, const std::string& name) {
  std::string listing;
  for (const auto& [field, value] : WatermarkFields(printer, name)) listing += field + " = " + OnOneLine(value) + "\n";
  Write(listing);
}

int RunWatermark(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  // Preview has options of its own, so it gets the remaining arguments before the parsing that
  // list and show share.
  if (args[0] == "preview") return RunWatermarkPreview(args.subspan(1));
  std::optional<std::string> printer;
  std::vector<std::string> positional;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-P") {
      if (i + 1 == args.size()) throw UsageError("-P needs a printer name");
      if (printer) throw UsageError("-P given twice");
      printer = args[++i];
    } else if (args[i].size() > 1 && args[i].front() == '-') {
      throw UsageError("unknown option '" + args[i] + "'");
    } else {
      // A lone "-" lands here as a name, while anything longer that starts with a dash is refused
      // as an option.
      positional.push_back(args[i]);
    }
  }
  if (!printer) throw UsageError("-P PRINTER is required");
  if (args[0] == "list") {
    // Arguments are checked before the printer is opened, so a usage mistake is reported even if
    // the printer cannot be reached.
    if (!positional.empty()) throw UsageError("list takes -P PRINTER only");
    Printer opened(*printer);
    List(opened);
  } else if (args[0] == "show") {
    if (positional.size() != 1) throw UsageError("show takes -P PRINTER and one NAME");
    Printer opened(*printer);
    Show(opened, positional[0]);
  } else {
    throw UsageError("unknown subcommand '" + args[0] + "'");
  }
  return 0;
}

// RunWatermark is local to this file, so the command reaches the program through this object's
// construction.
const CommandRegistration kRegistration(
    Command{"watermark", "list, show and preview the current user's stored watermarks for a printer", kUsage, RunWatermark});

}  // namespace

}  // namespace qvx
