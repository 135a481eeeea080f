// The printer's own Panelkit module, loaded for its string table while the object lives: the
// texts its code shows (watermark drawing, the Output Options page's messages) come from there.
#pragma once

#include <windef.h>

#include <string>

namespace qvx {

class PanelkitStrings {
 public:
  explicit PanelkitStrings(HANDLE printer);
  ~PanelkitStrings();
  PanelkitStrings(const PanelkitStrings&) = delete;
  PanelkitStrings& operator=(const PanelkitStrings&) = delete;

  // The table's text, as UTF-8; empty when it has none.
  std::string Text(UINT id) const;
  HMODULE module() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace qvx
