// CommonUIProp over a table of the core driver's option items.
#include <gtest/gtest.h>
#include <winbase.h>

#include <string>
#include <vector>

#include "sheet_context.h"
#include "ui_plugin.h"

namespace {

// One row of the option table, which Build turns into an OPTITEM and, when there is a keyword, the
// USERDATA behind it.
struct Item {
  const char* keyword;  // none: no USERDATA
  BYTE dmPubId;
  bool hidden;
};

class CommonUiPropTest : public ::testing::Test {
 protected:
  void SetUp() override { plugin_ = new panelkit::UiPlugin(); }
  // The context lives on heap_ and is reached through the plugin, so it is freed first, then the
  // plugin released, and the heap destroyed last. One test also calls this between its cases.
  void TearDown() override {
    if (plugin_->sheetContext() != nullptr) HeapFree(heap_, 0, plugin_->sheetContext());
    plugin_->Release();
    HeapDestroy(heap_);
  }

  // Replaces the whole table and resets param_, so a test sets its own pOEMDM, dwFlags or counts
  // after this call. Pointers to earlier items do not survive it.
  void Build(const std::vector<Item>& items) {
    keywords_.clear();
    data_.assign(items.size(), USERDATA{});
    items_.assign(items.size(), OPTITEM{});
    // Each pKeyWordName points into a string held here. Without the reserve, growth would move the
    // strings and leave the earlier pointers dangling.
    keywords_.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      items_[i].DMPubID = items[i].dmPubId;
      items_[i].Flags = items[i].hidden ? OPTIF_HIDE : 0;
      // UserData stays 0 for such an item, so the plugin has to cope with items that carry no
      // keyword.
      if (items[i].keyword == nullptr) continue;
      keywords_.emplace_back(items[i].keyword);
      data_[i].pKeyWordName = keywords_.back().data();
      items_[i].UserData = reinterpret_cast<ULONG_PTR>(&data_[i]);
    }
    param_ = OEMCUIPPARAM{};
    param_.cbSize = sizeof(param_);
    param_.hOEMHeap = heap_;
    param_.pDrvOptItems = items_.data();
    param_.cDrvOptItems = static_cast<DWORD>(items_.size());
    // A non-null item array marks the filling call; the counting test sets it back to null.
    param_.pOEMOptItems = &ownItem_;
  }

  HANDLE heap_ = HeapCreate(0, 0, 0);
  panelkit::UiPlugin* plugin_ = nullptr;
  std::vector<std::string> keywords_;
  std::vector<USERDATA> data_;
  std::vector<OPTITEM> items_;
  OPTITEM ownItem_{};
  OEMCUIPPARAM param_{};
};

TEST_F(CommonUiPropTest, CountingCallAddsNothingAndAllocatesNothing) {
  for (DWORD mode : {OEMCUIP_DOCPROP, OEMCUIP_PRNPROP}) {
    Build({});
    param_.pOEMOptItems = nullptr;
    // A value that is not 0, so the check below proves that the call wrote the count.
    param_.cOEMOptItems = 7;
    EXPECT_EQ(plugin_->CommonUIProp(mode, &param_), S_OK);
    EXPECT_EQ(param_.cOEMOptItems, 0u);
    EXPECT_EQ(plugin_->sheetContext(), nullptr);
  }
  EXPECT_EQ(plugin_->CommonUIProp(3, &param_), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CommonUiPropTest, DocumentModeFindsPageOrderAndNupItems) {
  struct Case {
    const char* label;
    std::vector<Item> items;
    int pageOrder;  // index, or -1
    int nup;
  };
  // Page order can come from the public id or from the OutputOrder keyword, and the id wins in
  // either order. In the fourth case item 0 is taken by keyword first, then item 1 replaces it by
  // id, so index 1 is expected.
  const std::vector<Case> cases = {
      {"hidden page order not recorded", {{nullptr, DMPUB_PAGEORDER, true}, {nullptr, DMPUB_NUP, false}}, -1, 1},
      {"later page order replaces earlier",
       {{nullptr, DMPUB_PAGEORDER, false}, {nullptr, DMPUB_PAGEORDER, false}}, 1, -1},
      {"OutputOrder after a page-order item is ignored",
       {{nullptr, DMPUB_PAGEORDER, false}, {"OutputOrder", 0, false}}, 0, -1},
      {"OutputOrder before one is replaced by it",
       {{"OutputOrder", 0, false}, {nullptr, DMPUB_PAGEORDER, false}}, 1, -1},
      {"OutputOrder alone", {{nullptr, 0, false}, {"OutputOrder", 0, false}}, 1, -1},
      {"keyword compared exactly", {{"outputorder", 0, false}, {"OutputOrderX", 0, false}}, -1, -1},
      {"hidden OutputOrder", {{"OutputOrder", 0, true}}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a plugin that has recorded nothing yet. TearDown destroys the heap, so a new
    // one is made before SetUp; the last case's objects are left to the fixture's own TearDown.
    TearDown();
    heap_ = HeapCreate(0, 0, 0);
    SetUp();
    Build(c.items);
    EXPECT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &param_), S_OK);
    // Compares addresses, not contents: the plugin must point at the caller's own item in the
    // array.
    EXPECT_EQ(plugin_->pageOrderItem(), c.pageOrder < 0 ? nullptr : &items_[c.pageOrder]);
    EXPECT_EQ(plugin_->nupItem(), c.nup < 0 ? nullptr : &items_[c.nup]);
  }
}

TEST_F(CommonUiPropTest, DocumentModeMakesTheSheetContextOnce) {
  PluginDevmode devmode{};
  devmode.watermarkOrder = 3;
  Build({});
  param_.pOEMDM = &devmode;
  param_.dwFlags = DM_NOPERMISSION;
  ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &param_), S_OK);
  panelkit::SheetContext* context = plugin_->sheetContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(param_.pOEMUserData, context);
  EXPECT_EQ(context->owner, plugin_);
  EXPECT_EQ(context->noPermission, 1);
  EXPECT_EQ(context->watermarkOrder, 3u);
  EXPECT_EQ(context->sheetParams, nullptr);
  // The flag is cleared to show that a second call returns the existing context without refilling
  // it: noPermission stays 1.
  param_.dwFlags = 0;
  ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_DOCPROP, &param_), S_OK);
  EXPECT_EQ(plugin_->sheetContext(), context);
  EXPECT_EQ(context->noPermission, 1);
}

TEST_F(CommonUiPropTest, PrinterModeHidesTheHeldJobAndColourOptions) {
  // Here, unlike the OutputOrder test, keywords match whatever their case, but still as whole
  // names: "hasmanualduplex" is hidden and "HasManualDuplexX" is not.
  Build({{"hasmanualduplex", 0, false}, {"HasPrintandHold", 0, false}, {"HASKEEPPREVIOUSPHJOBS", 0, false},
         {"HasManualColorCorrection", 0, false}, {"FaxCard", 0, false}, {nullptr, 0, false},
         {"HasManualDuplexX", 0, false}});
  ASSERT_EQ(plugin_->CommonUIProp(OEMCUIP_PRNPROP, &param_), S_OK);
  const std::vector<bool> hidden = {true, true, true, true, false, false, false};
  for (size_t i = 0; i < items_.size(); ++i) EXPECT_EQ((items_[i].Flags & OPTIF_HIDE) != 0, hidden[i]) << i;
  EXPECT_EQ(plugin_->sheetContext(), nullptr);
}

}  // namespace
