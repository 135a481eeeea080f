#include "panelkit_module.h"

#include <qvx_platform.h>
#include <winbase.h>
#include <winuser.h>

#include "command.h"
#include "text_codes.h"

namespace qvx {

namespace {

template <typename Entry>
Entry Find(HMODULE module, const char* name) {
  return reinterpret_cast<Entry>(GetProcAddress(module, name));
}

}  // namespace

// The driver's UI plug-in that offers the entry points, found as the core driver finds its plug-ins.
PanelkitModule::PanelkitModule(HANDLE printer) : printer_(printer) {
  for (const std::filesystem::path& path : QvxPluginUiModules(printer)) {
    const std::u16string file = FromUtf8(path.string());
    module_ = LoadLibraryW(file.c_str());
    if (module_ == nullptr) continue;
    readWatermark_ = Find<decltype(readWatermark_)>(module_, "QvxReadWatermark");
    drawWatermarkPreview_ = Find<decltype(drawWatermarkPreview_)>(module_, "QvxDrawWatermarkPreview");
    checkOutputSettings_ = Find<decltype(checkOutputSettings_)>(module_, "QvxCheckOutputSettings");
    if (readWatermark_ != nullptr && drawWatermarkPreview_ != nullptr && checkOutputSettings_ != nullptr) return;
    FreeLibrary(module_);
    module_ = nullptr;
  }
  throw Failure("the printer's driver has no Panelkit module");
}

PanelkitModule::~PanelkitModule() { FreeLibrary(module_); }

bool PanelkitModule::ReadWatermark(const std::u16string& name, WatermarkSpec* watermark) const {
  return readWatermark_(printer_, name.c_str(), watermark) != FALSE;
}

int PanelkitModule::DrawWatermarkPreview(HDC hdc, HWND window, const WatermarkSpec& watermark) const {
  return drawWatermarkPreview_(hdc, window, &watermark, printer_);
}

std::optional<std::string> PanelkitModule::CheckOutputSettings(const PluginDevmode& record) const {
  UINT message = 0;
  if (!checkOutputSettings_(&record, &message)) throw Failure("the printer's Panelkit module cannot check settings");
  if (message == 0) return std::nullopt;
  return Text(message);
}

std::string PanelkitModule::Text(UINT id) const {
  WCHAR text[1024];
  const int length = LoadStringW(module_, id, text, 1024);
  return length > 0 ? ToUtf8(std::u16string_view(text, static_cast<size_t>(length))) : std::string();
}

}  // namespace qvx
