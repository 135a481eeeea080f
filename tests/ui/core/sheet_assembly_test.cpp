// DocumentPropertySheets and DevicePropertySheets with a recording sheet service: the pages added,
// their descriptions, the one context per sheet, and the results of every reason.
#include <gtest/gtest.h>
#include <prsht.h>
#include <winbase.h>

#include <vector>

#include "activation_context.h"
#include "installed_printer.h"
#include "manual_color_page.h"
#include "output_options_page.h"
#include "profiles_page.h"
#include "panelkit_ids.h"
#include "panelkit_strings_fixture.h"
#include "psdriver/core_ui.h"
#include "devmode_defaults.h"
#include "psdriver/devmode_build.h"
#include "sheet_context.h"
#include "ui_plugin.h"
#include "watermark_page.h"

namespace {

using namespace qvx::psdriver;

// What the sheet was asked for: each page description as added, and each result reported.
struct Recorder {
  // Copies of the descriptions, so the tests can read them after the plugin's call has returned.
  std::vector<PROPSHEETPAGEW> pages;
  std::vector<LPARAM> results;
  // Handed out as page handles counting up from 0x100, which keeps them apart from the plain
  // results 0 and 1.
  LONG_PTR nextPage = 0x100;

  // Takes the place of the system's sheet service. The sheet handle is really the Recorder's
  // address, put into hComPropSheet by SetUp. Other functions answer 0, which means failure.
  static LONG_PTR CALLBACK Service(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* self = static_cast<Recorder*>(sheet);
    if (function == CPSFUNC_ADD_PROPSHEETPAGEW) {
      self->pages.push_back(*reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
      return self->nextPage++;
    }
    if (function == CPSFUNC_SET_RESULT) {
      self->results.push_back(lParam2);
      // An arbitrary mark that lets a test see this return value arrive in info_.Result.
      return 77;
    }
    return 0;
  }
};

class SheetAssemblyTest : public ui_test::PanelkitStrings {
 protected:
  // Wires plugin, printer, devmodes and sheet info together without calling the sheet yet, so a
  // test can still alter params_ or info_ before its INIT.
  void SetUp() override {
    PanelkitStrings::SetUp();
    plugin_ = new panelkit::UiPlugin();
    // Gives the plugin the core driver's helper, which the document test expects to find again in
    // the context.
    ASSERT_EQ(S_OK, plugin_->PublishDriverInterface(CoreUiHelper()));
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    FillCoreDefaults(core_, *model_);
    SetDevmodeDefaults(&job_);
    // Two values set on purpose: the first must reach the context, while the second must be
    // cleared in the context's working copy.
    job_.watermarkOrder = 2;
    job_.blockPostScriptEscapes = 1;
    params_.cbSize = sizeof(params_);
    params_.poemuiobj = object_.get();
    params_.hPrinter = printer_.handle;
    params_.hOEMHeap = heap_;
    params_.pOEMDM = &job_;
    info_.cbSize = sizeof(info_);
    info_.Version = PROPSHEETUI_INFO_VERSION;
    info_.hComPropSheet = &recorder_;
    info_.pfnComPropSheet = Recorder::Service;
    info_.lParamInit = reinterpret_cast<LPARAM>(&params_);
  }
  // The plugin is released while the heap still exists. Contexts are not freed here: the tests
  // send DESTROY for the sheets they open.
  void TearDown() override {
    plugin_->Release();
    HeapDestroy(heap_);
  }


 public:
  // Only the reason changes between calls; UserData and Result stay in info_, which is how DESTROY
  // finds the context made by INIT. Document and Device are public because a test takes their
  // addresses through this class's name, which protected access would refuse to the derived test
  // class.
  HRESULT Document(WORD reason, LPARAM argument = 0) {
    info_.Reason = reason;
    return plugin_->DocumentPropertySheets(&info_, argument);
  }
  HRESULT Device(WORD reason, LPARAM argument = 0) {
    info_.Reason = reason;
    return plugin_->DevicePropertySheets(&info_, argument);
  }
 protected:
  // Reads the context the plugin left in UserData, so it is meaningful only after an INIT and
  // before the DESTROY.
  panelkit::SheetContext* Context() const { return reinterpret_cast<panelkit::SheetContext*>(info_.UserData); }

  HANDLE heap_ = HeapCreate(0, 0, 0);
  panelkit::UiPlugin* plugin_ = nullptr;
  psdriver_test::InstalledPrinter printer_;
  // Members are initialised in order of declaration: model_ and core_ must stay above object_,
  // which is built from both.
  std::shared_ptr<const PpdModel> model_ = PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd");
  CoreDevmode core_{};
  CoreUiObject object_{model_, &core_};
  PluginDevmode job_{};
  OEMUIPSPARAM params_{};
  PROPSHEETUI_INFO info_{};
  Recorder recorder_;
};

TEST_F(SheetAssemblyTest, DocumentSheetGetsItsPagesWithTheSharedContext) {
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_INIT));
  ASSERT_EQ(5u, recorder_.pages.size());
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_OUTPUT_OPTIONS), recorder_.pages[0].pszTemplate);
  EXPECT_EQ(&panelkit::OutputOptionsPageProc, recorder_.pages[0].pfnDlgProc);
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_WATERMARK), recorder_.pages[1].pszTemplate);
  EXPECT_EQ(&panelkit::WatermarkPageProc, recorder_.pages[1].pfnDlgProc);
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_MANUAL_COLOR), recorder_.pages[2].pszTemplate);
  EXPECT_EQ(&panelkit::ManualColorPageProc, recorder_.pages[2].pfnDlgProc);
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_PROFILES), recorder_.pages[3].pszTemplate);
  EXPECT_EQ(&panelkit::ProfilesPageProc, recorder_.pages[3].pfnDlgProc);
  const PROPSHEETPAGEW& about = recorder_.pages.back();
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_ABOUT_DOCUMENT), about.pszTemplate);
  // The fusion flag is what makes the sheet code use hActCtx, so the flag and the handle checked
  // next belong together.
  EXPECT_EQ(DWORD{PSP_HASHELP | PSP_USEFUSIONCONTEXT}, about.dwFlags);
  EXPECT_EQ(panelkit::ActivationContext(), about.hActCtx);
  EXPECT_NE(nullptr, about.pfnDlgProc);
  // Five pages get the handles 0x100 to 0x104, so the result must be 0x104.
  EXPECT_EQ(0x100u + recorder_.pages.size() - 1, info_.Result) << "the About page's add, the last";

  panelkit::SheetContext* context = Context();
  ASSERT_NE(nullptr, context);
  EXPECT_EQ(reinterpret_cast<LPARAM>(context), about.lParam);
  EXPECT_EQ(context, plugin_->sheetContext());
  EXPECT_EQ(&params_, context->sheetParams);
  EXPECT_EQ(CoreUiHelper(), context->coreUi);
  EXPECT_EQ(2u, context->watermarkOrder);
  // job_ has 1 here, so a plain copy of the job's devmode would fail this check.
  EXPECT_EQ(0, context->workDevmode.blockPostScriptEscapes);
  EXPECT_EQ(job_.watermarkOther.fontSize, context->workDevmode.watermarkOther.fontSize);
  if (std::filesystem::exists(std::filesystem::path(PANELKIT_PATH).parent_path() / "panelkit.chm")) {
    ASSERT_NE(nullptr, context->helpFile);
    EXPECT_EQ("panelkit.chm", std::filesystem::path(psdriver_test::Narrow(context->helpFile)).filename());
  }

  // Nothing was applied, so the sheet ends with the plain result 1, reports nothing to the service
  // and drops its context.
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_DESTROY));
  EXPECT_EQ(1u, info_.Result);
  EXPECT_TRUE(recorder_.results.empty());
  EXPECT_EQ(nullptr, plugin_->sheetContext());
}

TEST_F(SheetAssemblyTest, ContextFromCommonUiPropIsFilledAndAnAppliedSheetReportsOk) {
  OEMCUIPPARAM common{};
  common.cbSize = sizeof(common);
  common.hOEMHeap = heap_;
  common.pOEMDM = &job_;
  // The item array must not be null, or the call would only count items and make no context.
  OPTITEM none{};
  common.pOEMOptItems = &none;
  ASSERT_EQ(S_OK, plugin_->CommonUIProp(OEMCUIP_DOCPROP, &common));
  panelkit::SheetContext* made = plugin_->sheetContext();
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(0, made->noPermission);

  // The flag is set only now: the sheet must take over the existing context and bring its
  // noPermission up to date, from 0 to 1.
  params_.dwFlags = DM_NOPERMISSION;
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_INIT));
  EXPECT_EQ(made, Context());
  EXPECT_EQ(1, made->noPermission);
  EXPECT_EQ(&params_, made->sheetParams);

  // Set by hand, as no page runs here. On DESTROY the plugin then sends CPSUI_OK through the
  // service, and the service's return value, 77, becomes the result.
  made->applied = 1;
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_DESTROY));
  EXPECT_EQ(std::vector<LPARAM>{CPSUI_OK}, recorder_.results);
  EXPECT_EQ(77u, info_.Result);
}

TEST_F(SheetAssemblyTest, DeviceSheetGetsOnlyTheAboutPageWithAContextOfItsOwn) {
  ASSERT_EQ(S_OK, Device(PROPSHEETUI_REASON_INIT));
  ASSERT_EQ(1u, recorder_.pages.size());
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_ABOUT_DEVICE), recorder_.pages[0].pszTemplate);
  EXPECT_EQ(0x100u, info_.Result);
  panelkit::SheetContext* context = Context();
  ASSERT_NE(nullptr, context);
  // The plugin keeps only the document sheet's context; the device sheet's is reached through
  // UserData alone.
  EXPECT_NE(context, plugin_->sheetContext());
  EXPECT_EQ(&params_, context->sheetParams);
  // job_ has 2, so 0 shows that the device sheet does not take the job's watermark order.
  EXPECT_EQ(0u, context->watermarkOrder);
  ASSERT_EQ(S_OK, Device(PROPSHEETUI_REASON_DESTROY));
  EXPECT_NE(0u, info_.Result);
}

TEST_F(SheetAssemblyTest, ReasonsBothSheetsAnswerAlike) {
  using Reason = HRESULT (SheetAssemblyTest::*)(WORD, LPARAM);
  // Runs the same checks through a member pointer for each sheet. Both share info_, so the fields
  // changed on the way are put back before the next pass.
  for (Reason sheet : {static_cast<Reason>(&SheetAssemblyTest::Document), static_cast<Reason>(&SheetAssemblyTest::Device)}) {
    PROPSHEETUI_INFO_HEADER header{};
    ASSERT_EQ(S_OK, (this->*sheet)(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)));
    EXPECT_EQ(1u, info_.Result);
    ASSERT_NE(nullptr, header.pTitle);
    EXPECT_NE(0, header.pTitle[0]);
    // A stale value, so the check shows that even a null header makes the call write 1.
    info_.Result = 9;
    ASSERT_EQ(S_OK, (this->*sheet)(PROPSHEETUI_REASON_GET_INFO_HEADER, 0));
    EXPECT_EQ(1u, info_.Result);
    // The result handed in by the caller must come out unchanged in info_.Result.
    SETRESULT_INFO result{};
    result.Result = 42;
    ASSERT_EQ(S_OK, (this->*sheet)(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)));
    EXPECT_EQ(42u, info_.Result);
    ASSERT_EQ(S_OK, (this->*sheet)(PROPSHEETUI_REASON_GET_ICON, 0));
    EXPECT_EQ(0u, info_.Result);

    // Without parameters INIT still succeeds, with result 1, but adds no page.
    info_.lParamInit = 0;
    ASSERT_EQ(S_OK, (this->*sheet)(PROPSHEETUI_REASON_INIT, 0));
    EXPECT_EQ(1u, info_.Result);
    EXPECT_TRUE(recorder_.pages.empty());
    info_.lParamInit = reinterpret_cast<LPARAM>(&params_);

    // Any version other than the expected one must be refused with an error code; the last error
    // is cleared first so that an old one cannot pass the check.
    info_.Version = 0x200;
    SetLastError(0);
    EXPECT_EQ(E_FAIL, (this->*sheet)(PROPSHEETUI_REASON_INIT, 0));
    EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
    EXPECT_EQ(E_FAIL, plugin_->DocumentPropertySheets(nullptr, 0));
    info_.Version = PROPSHEETUI_INFO_VERSION;
  }
}

TEST_F(SheetAssemblyTest, APrinterWithoutFaxCardOrHeldJobsGetsNoOutputOptions) {
  const auto basic = PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / "quorvex-basic.ppd");
  // Replaces the fixture's object for this test. It is local, so the sheet has to be destroyed
  // before the test returns.
  CoreUiObject object(basic, nullptr);
  params_.poemuiobj = object.get();
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_INIT));
  // Two fewer than the demo printer gets: the manual colour page is missing as well as the output
  // options.
  ASSERT_EQ(3u, recorder_.pages.size());
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_WATERMARK), recorder_.pages[0].pszTemplate);
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_PROFILES), recorder_.pages[1].pszTemplate);
  EXPECT_EQ(MAKEINTRESOURCEW(IDD_ABOUT_DOCUMENT), recorder_.pages[2].pszTemplate);
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_DESTROY));
}

TEST_F(SheetAssemblyTest, WithoutAHeapThePagesComeWithoutAContext) {
  // The context is allocated from this heap, so without one each page must carry a null lParam,
  // and DESTROY must cope with having no context to free.
  params_.hOEMHeap = nullptr;
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_INIT));
  ASSERT_EQ(5u, recorder_.pages.size());
  for (const PROPSHEETPAGEW& page : recorder_.pages) EXPECT_EQ(0, page.lParam);
  EXPECT_EQ(nullptr, Context());
  ASSERT_EQ(S_OK, Document(PROPSHEETUI_REASON_DESTROY));
  EXPECT_EQ(1u, info_.Result);
}

}  // namespace
