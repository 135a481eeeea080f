#include "watermark_library.h"

#include <winbase.h>
#include <winreg.h>

#include "command.h"
#include "devmode_fields.h"
#include "panelkit_module.h"
#include "text_codes.h"

namespace qvx {

namespace {

constexpr std::string_view kFieldPrefix = "watermarkFirst.";
constexpr DWORD kNameCapacity = 128;

// The library as a user sees it, a new user's default watermarks included.
HKEY OpenLibrary(Printer& printer) {
  printer.TouchPreferences();
  const std::u16string path = u"Software\\Quorvex\\PSPlugIn\\" + printer.DriverName() + u"\\Watermarks";
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

std::vector<std::string> WatermarkNames(Printer& printer) {
  std::vector<std::string> names;
  HKEY key = OpenLibrary(printer);
  if (key == nullptr) return names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kNameCapacity];
    DWORD length = kNameCapacity;
    const LONG status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    names.push_back(ToUtf8(std::u16string_view(name, length)));
  }
  RegCloseKey(key);
  return names;
}

// Read by the plug-in's own store: 1 to 704 stored bytes over a defaulted record.
std::vector<std::pair<std::string, std::string>> WatermarkFields(Printer& printer, const std::string& name) {
  printer.TouchPreferences();
  const std::u16string wideName = FromUtf8(name);
  WatermarkSpec watermark;
  if (wideName.empty() || !PanelkitModule(printer.handle()).ReadWatermark(wideName, &watermark))
    throw Failure("no watermark named '" + name + "'");

  // The record's fields are those of the first watermark slot of the settings record.
  PluginDevmode record{};
  record.watermarkFirst = watermark;
  std::vector<std::pair<std::string, std::string>> fields;
  for (const FieldInfo& field : DevmodeFields())
    if (field.name.starts_with(kFieldPrefix))
      fields.emplace_back(field.name.substr(kFieldPrefix.size()), FormatField(record, field));
  return fields;
}

}  // namespace qvx
