// The feature queries against the core driver's real helper, over descriptions written for them.
#include <gtest/gtest.h>

#include <fstream>

#include "base/state_root.h"
#include "feature_queries.h"
#include "psdriver/core_ui.h"
#include "psdriver/devmode_build.h"

namespace {

using namespace qvx::psdriver;

// A description whose "Switch" feature offers every spelling a setting may have.
std::shared_ptr<const PpdModel> SwitchDescription() {
  // The file is written anew on each call, so the test depends on no description from elsewhere.
  const std::filesystem::path file = qvx::base::StateRoot() / "switch.ppd";
  // The stream is a temporary that dies at the end of this statement. That flushes and closes the
  // file before PpdModel::Open reads it, which a named stream would not do in time.
  std::ofstream(file) << "*PPD-Adobe: \"4.3\"\n*ModelName: \"Switch\"\n*NickName: \"Switch\"\n"
                         "*OpenUI *Switch: PickOne\n*DefaultSwitch: True\n"
                         "*Switch True: \"\"\n*Switch TRUE: \"\"\n*Switch true: \"\"\n*Switch False: \"\"\n"
                         "*Switch 1: \"\"\n*CloseUI: *Switch\n"
                         "*OpenUI *Empty: PickOne\n*CloseUI: *Empty\n";
  return PpdModel::Open(file);
}

TEST(FeatureIsTrue, SettingTrueInAnyCase) {
  const auto model = SwitchDescription();
  ASSERT_TRUE(model);
  CoreDevmode core{};
  FillCoreDefaults(core, *model);
  // The object is given the address of core, not a finished answer. The loop can therefore change
  // the selected option and query the same object again, and core has to outlive it.
  CoreUiObject object(model, &core);
  struct Case {
    const char* setting;
    bool expected;
  };
  // Only the word true counts, whatever its case. The setting 1 is a valid option of the feature
  // and still reads as false.
  for (const Case& c : {Case{"True", true}, Case{"TRUE", true}, Case{"true", true}, Case{"False", false},
                        Case{"1", false}}) {
    ASSERT_TRUE(SetSelectedOption(core, "Switch", c.setting));
    EXPECT_EQ(panelkit::FeatureIsTrue("Switch", CoreUiHelper(), object.get()), c.expected) << c.setting;
  }
  // An unknown feature and a missing keyword, helper or object each answer false, so callers need
  // no check of their own before asking.
  EXPECT_FALSE(panelkit::FeatureIsTrue("NoSuchFeature", CoreUiHelper(), object.get()));
  EXPECT_FALSE(panelkit::FeatureIsTrue(nullptr, CoreUiHelper(), object.get()));
  EXPECT_FALSE(panelkit::FeatureIsTrue("Switch", nullptr, object.get()));
  EXPECT_FALSE(panelkit::FeatureIsTrue("Switch", CoreUiHelper(), nullptr));
}

TEST(FeatureIsDefined, OnTheBundledDescriptions) {
  const std::filesystem::path folder(PRINTERS_DIR);
  const auto demo = PpdModel::Open(folder / "quorvex-demo.ppd");
  const auto basic = PpdModel::Open(folder / "quorvex-basic.ppd");
  ASSERT_TRUE(demo && basic);
  // Neither object has a device mode. Whether a feature is defined depends on the description
  // alone, and FeatureIsTrue must still find FaxCard true on the demo description further down.
  CoreUiObject demoObject(demo, nullptr);
  CoreUiObject basicObject(basic, nullptr);
  // Each keyword is asked of both descriptions, so an answer that ignored the description would
  // fail one of the two checks.
  for (const char* keyword : {"HasPrintandHold", "HasManualColorCorrection", "HasKeepPreviousPHJobs", "FaxCard"}) {
    EXPECT_TRUE(panelkit::FeatureIsDefined(keyword, CoreUiHelper(), demoObject.get())) << keyword;
    EXPECT_FALSE(panelkit::FeatureIsDefined(keyword, CoreUiHelper(), basicObject.get())) << keyword;
  }
  EXPECT_TRUE(panelkit::FeatureIsTrue("FaxCard", CoreUiHelper(), demoObject.get()));
  EXPECT_FALSE(panelkit::FeatureIsTrue("FaxCard", CoreUiHelper(), basicObject.get()));
  EXPECT_FALSE(panelkit::FeatureIsDefined("HasPrintandHold", nullptr, demoObject.get()));
}

}  // namespace
