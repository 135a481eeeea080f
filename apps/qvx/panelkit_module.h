// The printer driver's Panelkit module, loaded while the object lives: qvx reads the user's
// watermarks, paints the watermark preview and checks output settings through the module's entry
// points for programs, and takes its messages from the module's string table.
#pragma once

#include <windef.h>
#include <wingdi.h>

#include <optional>
#include <string>

#include "panelkit_exports.h"

namespace qvx {

class PanelkitModule {
 public:
  // Throws Failure when the printer's driver has no plug-in with these entry points.
  explicit PanelkitModule(HANDLE printer);
  ~PanelkitModule();
  PanelkitModule(const PanelkitModule&) = delete;
  PanelkitModule& operator=(const PanelkitModule&) = delete;

  // False, leaving *watermark untouched, when the user's library has no such watermark.
  bool ReadWatermark(const std::u16string& name, WatermarkSpec* watermark) const;
  // 1 when painted; 0, painting nothing, when the dynamic text does not expand.
  int DrawWatermarkPreview(HDC hdc, HWND window, const WatermarkSpec& watermark) const;
  // The message of the first output check the record fails; nothing when it passes them all.
  std::optional<std::string> CheckOutputSettings(const PluginDevmode& record) const;

 private:
  std::string Text(UINT id) const;

  HANDLE printer_;
  HMODULE module_ = nullptr;
  decltype(&QvxReadWatermark) readWatermark_ = nullptr;
  decltype(&QvxDrawWatermarkPreview) drawWatermarkPreview_ = nullptr;
  decltype(&QvxCheckOutputSettings) checkOutputSettings_ = nullptr;
};

}  // namespace qvx
