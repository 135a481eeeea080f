// The watermark dialogs on a sheet's context for a real printer, each run modally on a thread of
// its own as the program's UI thread and driven headless as a person would, with the error boxes
// they show read and closed.
#pragma once

#include <gtest/gtest.h>
#include <winuser.h>

#include <memory>
#include <optional>
#include <string>

#include "devmode_defaults.h"
#include "error_box.h"
#include "installed_printer.h"
#include "modal_run.h"
#include "panelkit_strings_fixture.h"
#include "sheet_context.h"
#include "user/window_testing.h"
#include "watermark_store.h"

namespace ui_test {

namespace drive = qvx::user::testing;

class WatermarkDialogs : public PanelkitStrings {
 protected:
  void SetUp() override {
    PanelkitStrings::SetUp();
    // A driver of its own for each run, so that a repeated test finds an empty store.
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix() + std::to_string(++runs_));
    ASSERT_NE(nullptr, printer_.handle);
    SetDevmodeDefaults(&job_);
    params_.cbSize = sizeof(params_);
    params_.hPrinter = printer_.handle;
    params_.pPrinterName = printer_.printerName.data();
    params_.pOEMDM = &job_;
    params_.pPublicDM = &public_;
    context_->sheetParams = &params_;
  }
  void TearDown() override { run_.reset(); }

  // The dialog of the template run with `parameter`, its window found by its caption.
  void Run(WORD templateId, DLGPROC procedure, void* parameter, const std::u16string& caption) {
    run_ = std::make_unique<ModalRun>([=] {
      return DialogBoxParamW(panelkit::ModuleInstance(), MAKEINTRESOURCEW(templateId), nullptr, procedure,
                             reinterpret_cast<LPARAM>(parameter));
    });
    dialog_ = drive::WaitForWindow(caption);
    ASSERT_NE(nullptr, dialog_) << psdriver_test::Narrow(caption);
  }

  HWND Control(int id) const { return drive::FindControl(dialog_, id); }
  qvx::user::ControlState State(int id) const { return drive::ReadControl(Control(id)); }
  void Click(int id) { ASSERT_TRUE(drive::Click(Control(id))); }
  // The whole text of an edit box replaced at once, as a paste over it does.
  void Paste(int id, const std::u16string& text) {
    SendMessageW(Control(id), EM_SETSEL, 0, -1);
    SendMessageW(Control(id), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // The whole text selected, then typed over one character at a time.
  void TypeOver(int id, const std::u16string& text) {
    SendMessageW(Control(id), EM_SETSEL, 0, -1);
    ASSERT_TRUE(drive::Type(Control(id), text));
  }
  void Choose(int id, const std::u16string& entry) {
    const auto items = State(id).items;
    const auto at = std::find(items.begin(), items.end(), entry);
    ASSERT_NE(items.end(), at) << psdriver_test::Narrow(entry);
    ASSERT_TRUE(drive::Choose(Control(id), {static_cast<int>(at - items.begin())}));
  }
  // The error box that `id` brings up: its message, the box closed again; none when none came.
  std::optional<std::u16string> ClickForError(int id, HWND owner = nullptr) {
    EXPECT_TRUE(drive::Click(drive::FindControl(owner != nullptr ? owner : dialog_, id)));
    return ReadAndCloseErrorBox(1000);
  }
  WatermarkSpec Stored(const std::u16string& name, bool* found = nullptr) {
    WatermarkSpec record{};
    SetWatermarkDefaults(&record);
    const bool read = panelkit::ReadWatermark(printer_.handle, name.c_str(), &record);
    if (found != nullptr) *found = read;
    return record;
  }
  WatermarkSpec Named(const std::u16string& name, const std::u16string& text) {
    WatermarkSpec record{};
    SetWatermarkDefaults(&record);
    name.copy(record.name, 127);
    text.copy(record.text, 127);
    return record;
  }

  static inline int runs_ = 0;
  psdriver_test::InstalledPrinter printer_;
  PluginDevmode job_{};
  DEVMODEW public_{};
  OEMUIPSPARAM params_{};
  std::unique_ptr<panelkit::SheetContext> context_ = std::make_unique<panelkit::SheetContext>();
  std::unique_ptr<ModalRun> run_;
  HWND dialog_ = nullptr;
};

}  // namespace ui_test
