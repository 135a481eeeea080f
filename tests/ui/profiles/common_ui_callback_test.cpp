// The callback of the core driver's option items, registered by CommonUIProp: the factory
// snapshot and the items when a core page is shown, watermarkByEscape when the core pages are
// applied, and how the booklet choice is found.
#include <gtest/gtest.h>
#include <winbase.h>
#include <winuser.h>

#include <vector>

#include "common_ui_callback.h"
#include "installed_printer.h"
#include "plugin_devmode.h"
#include "profile_store.h"
#include "profile_test_items.h"
#include "sheet_context.h"
#include "ui_plugin.h"

namespace {

using namespace profile_test;

// CommonUIProp registers the callback in param_, and Call then runs it through that pointer as the
// core driver would. The tests change items_ and job_, which the callback reaches through param_,
// and read the results from there or from the plugin's sheet context.
class CommonUiCallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    printer_ = psdriver_test::InstallPrinter("quorvex-demo.ppd", psdriver_test::TestSuffix());
    ASSERT_NE(nullptr, printer_.handle);
    // The copies still point at option types, choices and text inside fixture_, so fixture_ has to
    // live as long as items_.
    items_.assign(std::begin(fixture_.items), std::end(fixture_.items));
    OPTITEM order{};
    order.cbSize = sizeof(order);
    order.pName = const_cast<LPWSTR>(u"Page Order:");
    order.DMPubID = DMPUB_PAGEORDER;
    order.pOptType = &fixture_.comboType;
    // This must come before param_ takes items_.data(), since growing the vector may move its
    // storage. Being last is also what lets Order() use back().
    items_.push_back(order);
    param_.cbSize = sizeof(param_);
    param_.hPrinter = printer_.handle;
    param_.hOEMHeap = heap_;
    param_.pOEMDM = &job_;
    param_.pDrvOptItems = items_.data();
    param_.cDrvOptItems = static_cast<DWORD>(items_.size());
    // By the CommonUIProp contract, a null pOEMOptItems only asks how many items the plugin adds.
    // The non-null pointer makes this the call that fills them in.
    param_.pOEMOptItems = &ownItem_;
    ASSERT_EQ(S_OK, plugin_->CommonUIProp(OEMCUIP_DOCPROP, &param_));
    ASSERT_NE(nullptr, param_.OEMCUIPCallback) << "registered with the core driver";
    ASSERT_NE(nullptr, plugin_->sheetContext());
  }
  void TearDown() override {
    // The context comes from heap_, so it is fetched from the plugin and freed while both still
    // exist. The plugin goes next and the heap last.
    HeapFree(heap_, 0, plugin_->sheetContext());
    plugin_->Release();
    HeapDestroy(heap_);
    RemoveDriverKey(printer_.driverName);
  }
  LONG Call(WORD reason, HWND page = nullptr) {
    CPSUICBPARAM callback{};
    callback.cbSize = sizeof(callback);
    callback.Reason = reason;
    callback.hDlg = page;
    return param_.OEMCUIPCallback(&callback, &param_);
  }
  OPTITEM& Nup() { return items_[kPagesPerSheet]; }
  OPTITEM& Order() { return items_.back(); }

  psdriver_test::InstalledPrinter printer_;
  OptionItems fixture_;
  std::vector<OPTITEM> items_;
  OPTITEM ownItem_{};
  PluginDevmode job_{};
  OEMCUIPPARAM param_{};
  HANDLE heap_ = HeapCreate(0, 0, 0);
  panelkit::UiPlugin* plugin_ = new panelkit::UiPlugin();
};

TEST_F(CommonUiCallbackTest, ApplyingSendsWatermarksThroughEscapesForBookletsAndBackToFrontPages) {
  struct Case {
    LONG nup, order;
    BOOL byEscape;
  };
  // Choice 6 is the booklet and order 1 is back to front; either alone is enough for TRUE. Choice
  // 2, four pages per sheet in front-to-back order, stays FALSE.
  for (const Case& c : {Case{6, 0, TRUE}, Case{0, 1, TRUE}, Case{6, 1, TRUE}, Case{0, 0, FALSE}, Case{2, 0, FALSE}}) {
    Nup().Sel = c.nup;
    Order().Sel = c.order;
    // 7 is neither TRUE nor FALSE, so a row passes only if the callback writes the field, even
    // where the answer is FALSE.
    job_.watermarkByEscape = 7;
    plugin_->sheetContext()->applied = 0;
    EXPECT_EQ(CPSUICB_ACTION_ITEMS_APPLIED, Call(CPSUICB_REASON_APPLYNOW)) << c.nup << "/" << c.order;
    EXPECT_EQ(c.byEscape, job_.watermarkByEscape) << c.nup << "/" << c.order;
    EXPECT_EQ(1, plugin_->sheetContext()->applied);
  }
  EXPECT_EQ(CPSUICB_ACTION_NONE, param_.OEMCUIPCallback(nullptr, &param_));
  EXPECT_EQ(CPSUICB_ACTION_NONE, Call(CPSUICB_REASON_SEL_CHANGED));
}

TEST_F(CommonUiCallbackTest, TheFirstCorePageShownBecomesTheFactoryDefaultsOnce) {
  // A selection other than the initial 0 goes into the snapshot, so that restoring it at the end
  // can be told from a plain reset.
  Nup().Sel = 2;
  EXPECT_EQ(CPSUICB_ACTION_REINIT_ITEMS, Call(CPSUICB_REASON_SETACTIVE));
  panelkit::SheetContext& context = *plugin_->sheetContext();
  EXPECT_EQ(items_.data(), context.driverItems);
  EXPECT_EQ(items_.size(), context.driverItemCount);
  for (const OPTITEM& item : items_) EXPECT_NE(0u, item.Flags & OPTIF_CHANGED);
  EXPECT_TRUE(panelkit::FactoryProfileExists(printer_.handle));
  EXPECT_TRUE(panelkit::ProfileMatches(panelkit::kFactoryProfileName, printer_.handle, context));

  // Showing a page again with selection 4 must not overwrite the snapshot. The mismatch shows that
  // it still holds the old value, and applying it brings back 2.
  Nup().Sel = 4;
  EXPECT_EQ(CPSUICB_ACTION_REINIT_ITEMS, Call(CPSUICB_REASON_SETACTIVE));
  EXPECT_FALSE(panelkit::ProfileMatches(panelkit::kFactoryProfileName, printer_.handle, context))
      << "the snapshot is taken only while there is none";
  panelkit::ApplyProfile(context, panelkit::kFactoryProfileName, printer_.handle);
  EXPECT_EQ(2, Nup().Sel);
}

TEST_F(CommonUiCallbackTest, AShownCorePageGivesTheSheetItsContextHelpButtonAndPutsControl8000InItsCorner) {
  const HWND frame = CreateWindowExW(0, u"Static", u"sheet", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  const HWND corePage = CreateWindowExW(0, u"Static", u"", WS_CHILD, 10, 20, 300, 200, frame, nullptr, nullptr, nullptr);
  const HWND corner = CreateWindowExW(0, u"Button", u"", WS_CHILD, 4, 4, 40, 16, corePage,
                                      reinterpret_cast<HMENU>(INT_PTR{8000}), nullptr, nullptr);
  ASSERT_NE(nullptr, corner);
  EXPECT_EQ(CPSUICB_ACTION_REINIT_ITEMS, Call(CPSUICB_REASON_SETACTIVE, corePage));
  // The style is expected on the frame, the parent of the page passed in hDlg, not on the page
  // itself.
  EXPECT_NE(0, GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
  RECT client{};
  RECT bounds{};
  GetClientRect(corePage, &client);
  GetWindowRect(corner, &bounds);
  POINT topLeft{bounds.left, bounds.top};
  ScreenToClient(corePage, &topLeft);
  // The page is 300 by 200 without a border and the button 40 by 16, so with a margin of 5 its
  // corner moves from (4, 4) to (255, 179).
  EXPECT_EQ(client.right - 5 - 40, topLeft.x);
  EXPECT_EQ(client.bottom - 5 - 16, topLeft.y);
  EXPECT_EQ(40, bounds.right - bounds.left) << "its size kept";
  // Destroying the frame also destroys the page and the button, which are its descendants.
  DestroyWindow(frame);
}

TEST(NupIsBooklet, TheNamedChoiceOrElseTheSeventhOfAList) {
  OptionItems items;
  OPTITEM& nup = items.items[kPagesPerSheet];
  const HANDLE printer = reinterpret_cast<HANDLE>(1);  // only its presence counts
  EXPECT_TRUE(panelkit::NupIsBooklet(printer, &nup, 6));
  EXPECT_FALSE(panelkit::NupIsBooklet(printer, &nup, 5));
  // The name now sits at index 3 and index 6 reads 32, so a named choice must win over the
  // position. Once index 3 is renamed as well, index 6 counts again.
  items.nupChoices[6].pData = const_cast<LPWSTR>(u"32");
  items.nupChoices[3].pData = const_cast<LPWSTR>(u"Booklet");
  EXPECT_TRUE(panelkit::NupIsBooklet(printer, &nup, 3));
  EXPECT_FALSE(panelkit::NupIsBooklet(printer, &nup, 6));
  items.nupChoices[3].pData = const_cast<LPWSTR>(u"6");
  EXPECT_TRUE(panelkit::NupIsBooklet(printer, &nup, 6)) << "no choice is named so";
  EXPECT_FALSE(panelkit::NupIsBooklet(printer, &nup, -1));
  EXPECT_FALSE(panelkit::NupIsBooklet(nullptr, &nup, 6));
  EXPECT_FALSE(panelkit::NupIsBooklet(printer, nullptr, 6));
  items.listType.Type = TVOT_COMBOBOX;
  EXPECT_FALSE(panelkit::NupIsBooklet(printer, &nup, 6)) << "not a list";
}

}  // namespace
