/*
 * Loads the panelkit.so listed among the files of the printer's driver and hands it to the
 * Panelkit code as its module instance. That instance is shared by the process, and the destructor
 * resets it, so only one object should live at a time.
 */
#include "panelkit_strings.h"

#include <winbase.h>
#include <winspool.h>
#include <winuser.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "text_codes.h"
#include "command.h"
#include "module_state.h"

namespace qvx {

PanelkitStrings::PanelkitStrings(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  // Whole 8-byte elements keep the block aligned for the structure; the extra one covers the
  // remainder, so 20 bytes get 3 elements.
  std::vector<unsigned long long> block(needed / sizeof(unsigned long long) + 1);
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(block.data());
  if (needed == 0 || !GetPrinterDriverW(printer, nullptr, 3, reinterpret_cast<LPBYTE>(info), needed, &needed))
    throw Failure("cannot read the printer's driver");
  // The names stand one after another, each with its null, and an empty name ends the list.
  for (const WCHAR* file = info->pDependentFiles; file != nullptr && *file != 0; file += lstrlenW(file) + 1) {
    const std::filesystem::path path(std::u16string_view(file, static_cast<size_t>(lstrlenW(file))));
    if (path.filename() == "panelkit.so") module_ = LoadLibraryW(file);
  }
  if (module_ == nullptr) throw Failure("the printer's driver has no Panelkit module");
  panelkit::SetModuleInstance(module_);
}

PanelkitStrings::~PanelkitStrings() {
  // Cleared before the module is freed, so the instance never refers to an unloaded module.
  panelkit::SetModuleInstance(nullptr);
  FreeLibrary(module_);
}

std::string PanelkitStrings::Text(UINT id) const {
  WCHAR text[1024];
  const int length = LoadStringW(module_, id, text, 1024);
  return length > 0 ? ToUtf8(std::u16string_view(text, static_cast<size_t>(length))) : std::string();
}

}  // namespace qvx
