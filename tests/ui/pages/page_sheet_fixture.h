// A document page of Panelkit in a property sheet with the About page, on an installed printer
// of the bundled demo description and the core driver's real helper, run on a UI thread of its
// own and driven headless as a person would.
#pragma once

#include <prsht.h>
#include <winuser.h>

#include <memory>

#include "about_page.h"
#include "devmode_defaults.h"
#include "installed_printer.h"
#include "modal_run.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "psdriver/core_ui.h"
#include "sheet_context.h"
#include "sheet_pages.h"
#include "user/window_testing.h"

namespace ui_test {

class PageSheet : public PanelkitStrings {
 protected:
  void SetUp() override {
    PanelkitStrings::SetUp();
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(nullptr, printer_.handle);
    SetDevmodeDefaults(&job_);
    public_.dmSize = sizeof(public_);
    params_.cbSize = sizeof(params_);
    params_.hPrinter = printer_.handle;
    params_.pOEMDM = &job_;
    params_.pPublicDM = &public_;
    context_->sheetParams = &params_;
    context_->coreUi = qvx::psdriver::CoreUiHelper();
  }
  void TearDown() override {
    run_.reset();
    object_.reset();
  }

  // The sheet "Printing Preferences" with the page and the About page, for the description.
  void OpenSheet(std::shared_ptr<const qvx::psdriver::PpdModel> description, WORD templateId, DLGPROC procedure) {
    object_ = std::make_unique<qvx::psdriver::CoreUiObject>(std::move(description), nullptr);
    params_.poemuiobj = object_->get();
    run_ = std::make_unique<ModalRun>([this, templateId, procedure] {
      PROPSHEETPAGEW pages[2] = {panelkit::PageDescription(templateId, procedure, context_.get()),
                                 panelkit::PageDescription(IDD_ABOUT_DOCUMENT, panelkit::AboutPageProc, context_.get())};
      PROPSHEETHEADERW header{};
      header.dwSize = sizeof header;
      header.dwFlags = PSH_PROPSHEETPAGE;
      header.pszCaption = u"Printing Preferences";
      header.nPages = 2;
      header.ppsp = pages;
      return PropertySheetW(&header);
    });
    sheet_ = qvx::user::testing::WaitForWindow(u"Printing Preferences");
    ASSERT_NE(nullptr, sheet_);
  }

  HWND Control(int id) { return qvx::user::testing::FindControl(sheet_, id); }
  qvx::user::ControlState State(int id) { return qvx::user::testing::ReadControl(Control(id)); }
  void ClickSheet(const char16_t* button) {
    ASSERT_TRUE(qvx::user::testing::Click(qvx::user::testing::FindControlByName(sheet_, button)));
  }

  psdriver_test::InstalledPrinter printer_;
  PluginDevmode job_{};
  DEVMODEW public_{};
  OEMUIPSPARAM params_{};
  std::unique_ptr<panelkit::SheetContext> context_ = std::make_unique<panelkit::SheetContext>();
  std::unique_ptr<qvx::psdriver::CoreUiObject> object_;
  std::unique_ptr<ModalRun> run_;
  HWND sheet_ = nullptr;
};

}  // namespace ui_test
