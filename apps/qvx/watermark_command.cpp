// qvx watermark: lists the current user's watermark library for a printer's driver and shows one
// stored watermark, field by field.
#include <winbase.h>
#include <winreg.h>
#include <winspool.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "devmode_fields.h"
#include "printer_handle.h"
#include "text_codes.h"
#include "watermark_preview_command.h"
#include "watermark_store.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx watermark list -P PRINTER\n"
    "       qvx watermark show -P PRINTER NAME\n"
    "       qvx watermark preview -P PRINTER NAME -o FILE.png [--size WIDTHxHEIGHT]";
constexpr std::string_view kFieldPrefix = "watermarkFirst.";
constexpr DWORD kNameCapacity = 128;

// The library as a user sees it, a new user's default watermarks included.
HKEY OpenLibrary(Printer& printer) {
  printer.TouchPreferences();
  const std::u16string path = u"Software\\Quorvex\\PSPlugIn\\" + printer.DriverName() + u"\\Watermarks";
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

void Write(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw Failure(std::string("cannot write the listing: ") + std::strerror(errno));
}

void List(Printer& printer) {
  HKEY key = OpenLibrary(printer);
  if (key == nullptr) return;
  std::string listing;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kNameCapacity];
    DWORD length = kNameCapacity;
    const LONG status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    listing += ToUtf8(std::u16string_view(name, length)) + "\n";
  }
  RegCloseKey(key);
  Write(listing);
}

// Read by the plug-in's own store: 1 to 704 stored bytes over a defaulted record.
void Show(Printer& printer, const std::string& name) {
  printer.TouchPreferences();
  const std::u16string wideName = FromUtf8(name);
  WatermarkSpec watermark;
  if (wideName.empty() || !panelkit::ReadWatermark(printer.handle(), wideName.c_str(), &watermark))
    throw Failure("no watermark named '" + name + "'");

  // The record's fields are those of the first watermark slot of the settings record.
  PluginDevmode record{};
  record.watermarkFirst = watermark;
  std::string listing;
  for (const FieldInfo& field : DevmodeFields())
    if (field.name.starts_with(kFieldPrefix))
      listing += field.name.substr(kFieldPrefix.size()) + " = " + OnOneLine(FormatField(record, field)) + "\n";
  Write(listing);
}

int RunWatermark(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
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
      positional.push_back(args[i]);
    }
  }
  if (!printer) throw UsageError("-P PRINTER is required");
  if (args[0] == "list") {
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

const CommandRegistration kRegistration(
    Command{"watermark", "list, show and preview the current user's stored watermarks for a printer", kUsage, RunWatermark});

}  // namespace

}  // namespace qvx
