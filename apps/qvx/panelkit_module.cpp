/*
 * Finds the driver plug-in that exports five known functions and forwards calls to them. The
 * constructor either binds all five or throws, so the other methods call through the pointers
 * without testing them. The printer handle is borrowed: it is passed on with later calls, never
 * closed here, and must outlive the object. The two checks return message numbers, which Text
 * looks up in the same module's string table, so the module stays loaded until the destructor.
 */
#include "panelkit_module.h"

#include <qvx_platform.h>
#include <winbase.h>
#include <winuser.h>

#include "command.h"
#include "escaped_text.h"
#include "text_codes.h"

namespace qvx {

namespace {

// Gives null when the module lacks the name. The cast checks nothing: name and Entry must belong
// to the same function, which is why callers take the type from the member they fill.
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
    checkProfileStep_ = Find<decltype(checkProfileStep_)>(module_, "QvxCheckProfileWizardStep");
    runProfileWizard_ = Find<decltype(runProfileWizard_)>(module_, "QvxRunProfileWizard");
    // A module with only some of the functions is not used.
    if (readWatermark_ != nullptr && drawWatermarkPreview_ != nullptr && checkOutputSettings_ != nullptr &&
        checkProfileStep_ != nullptr && runProfileWizard_ != nullptr)
      return;
    // Released here because a destructor does not run for an object whose constructor throws, and
    // because module_ is needed for the next candidate.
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
  // Two results are kept apart: a false return means the check itself could not be made, while the
  // message number tells its outcome, 0 for passed.
  if (!checkOutputSettings_(&record, &message)) throw Failure("the printer's Panelkit module cannot check settings");
  if (message == 0) return std::nullopt;
  return Text(message);
}

std::optional<std::string> PanelkitModule::CheckProfileStep(DWORD step, const std::u16string& text) const {
  const UINT message = checkProfileStep_(printer_, step, text.c_str());
  if (message == 0) return std::nullopt;
  std::string shown = Text(message);
  // Put in by hand, not with a printf call, so other percent signs in the message or the text stay
  // plain characters. Only the first "%s" is replaced, and a message without one is shown as it
  // is.
  if (const size_t at = shown.find("%s"); at != shown.npos) shown.replace(at, 2, EscapedText(ToUtf8(text)));
  return shown;
}

bool PanelkitModule::RunProfileWizard(DWORD wizard, std::u16string& file, std::u16string& name,
                                      std::u16string& description) const {
  // Makes a buffer of exactly room characters that always ends in a null: the text is cut to room
  // - 1 and the rest filled with zeros. With room 4, "abcde" becomes "abc" and a null.
  const auto box = [](const std::u16string& text, size_t room) {
    std::u16string filled = text.substr(0, room - 1);
    filled.resize(room);
    return filled;
  };
  std::u16string fileBox = box(file, QVX_PROFILE_FILE_CHARACTERS);
  std::u16string nameBox = box(name, QVX_PROFILE_NAME_CHARACTERS);
  std::u16string descriptionBox = box(description, QVX_PROFILE_DESCRIPTION_CHARACTERS);
  if (!runProfileWizard_(nullptr, printer_, wizard, fileBox.data(), nameBox.data(), descriptionBox.data())) return false;
  // Reached only when the wizard accepted, so a cancelled one leaves the caller's strings as they
  // were. Assigning from c_str() stops at the first null and drops the padding.
  file = fileBox.c_str();
  name = nameBox.c_str();
  description = descriptionBox.c_str();
  return true;
}

std::string PanelkitModule::Text(UINT id) const {
  WCHAR text[1024];
  // The result is the length without the closing null, and 0 when the table has no such text,
  // which gives an empty string.
  const int length = LoadStringW(module_, id, text, 1024);
  return length > 0 ? ToUtf8(std::u16string_view(text, static_cast<size_t>(length))) : std::string();
}

}  // namespace qvx
