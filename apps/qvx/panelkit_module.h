// The printer driver's Panelkit module, loaded while the object lives: qvx reads the user's
// watermarks, paints the watermark preview, checks output settings and runs the profile wizard's
// checks through the module's entry points for programs, and takes its messages from the module's
// string table.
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
  // The profile wizard's message for the step and its text (formatted with it); nothing when the
  // step passes.
  std::optional<std::string> CheckProfileStep(DWORD step, const std::u16string& text) const;
  // The wizard on the screen, its boxes starting with the three texts, which get what it accepted;
  // false when the person cancelled it.
  bool RunProfileWizard(DWORD wizard, std::u16string& file, std::u16string& name, std::u16string& description) const;

 private:
  std::string Text(UINT id) const;

  HANDLE printer_;
  HMODULE module_ = nullptr;
  decltype(&QvxReadWatermark) readWatermark_ = nullptr;
  decltype(&QvxDrawWatermarkPreview) drawWatermarkPreview_ = nullptr;
  decltype(&QvxCheckOutputSettings) checkOutputSettings_ = nullptr;
  decltype(&QvxCheckProfileWizardStep) checkProfileStep_ = nullptr;
  decltype(&QvxRunProfileWizard) runProfileWizard_ = nullptr;
};

}  // namespace qvx
