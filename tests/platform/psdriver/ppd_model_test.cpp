#include <gtest/gtest.h>

#include "psdriver/ppd_model.h"

namespace {

using qvx::psdriver::PpdModel;

std::shared_ptr<const PpdModel> Bundled(const char* name) {
  return PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / name);
}

TEST(PpdModel, DemoDescriptionHasTheOptionalFeaturesAndTheSynthesizedOne) {
  const auto model = Bundled("quorvex-demo.ppd");
  ASSERT_TRUE(model);
  struct Case {
    const char* feature;
    const char* defaultOption;
    bool installable;
  };
  for (const Case& c : {Case{"FaxCard", "True", true}, Case{"HasPrintandHold", "True", true},
                        Case{"HasManualColorCorrection", "True", true}, Case{"HasKeepPreviousPHJobs", "True", true},
                        Case{"HasManualDuplex", "True", true}, Case{"OutputOrder", "Normal", false},
                        Case{"PageSize", "Letter", false}, Case{"Duplex", "None", false},
                        Case{"Resolution", "600dpi", false}, Case{"%PagePerSheet", "1", false}}) {
    SCOPED_TRACE(c.feature);
    const auto* feature = model->FindFeature(c.feature);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->defaultOption, c.defaultOption);
    EXPECT_EQ(feature->installable, c.installable);
  }
  EXPECT_EQ(model->Features().back().keyword, "%PagePerSheet");
  std::vector<std::string> nup;
  for (const auto& option : model->Features().back().options) nup.push_back(option.keyword);
  EXPECT_EQ(nup, (std::vector<std::string>{"1", "2", "4", "6", "9", "16", "Booklet"}));
  EXPECT_EQ(model->FindFeature("Duplex")->FindOption("DuplexTumble")->code,
            "<</Duplex true/Tumble true>>setpagedevice");
  EXPECT_EQ(model->GlobalAttribute("NickName"), "Quorvex Demo PS");
  EXPECT_FALSE(model->GlobalAttribute("NoSuchKeyword"));
}

TEST(PpdModel, BasicDescriptionLacksTheOptionalFeatures) {
  const auto model = Bundled("quorvex-basic.ppd");
  ASSERT_TRUE(model);
  for (const char* feature : {"FaxCard", "HasPrintandHold", "HasManualColorCorrection", "HasKeepPreviousPHJobs",
                              "HasManualDuplex", "OutputOrder"})
    EXPECT_EQ(model->FindFeature(feature), nullptr) << feature;
  EXPECT_NE(model->FindFeature("%PagePerSheet"), nullptr);
}

TEST(PpdModel, PageSizesCarryDimensionsAndImageableAreas) {
  const auto model = Bundled("quorvex-demo.ppd");
  ASSERT_TRUE(model);
  const auto* a4 = model->FindPageSize("A4");
  ASSERT_NE(a4, nullptr);
  EXPECT_FLOAT_EQ(a4->width, 595);
  EXPECT_FLOAT_EQ(a4->length, 842);
  EXPECT_FLOAT_EQ(a4->left, 12);
  EXPECT_FLOAT_EQ(a4->top, 830);
  ASSERT_NE(model->FindPageSize("Letter"), nullptr);
  EXPECT_EQ(model->FindPageSize("Tabloid"), nullptr);
}

TEST(PpdModel, UnreadableFilesGiveNoModel) {
  EXPECT_FALSE(PpdModel::Open("/nonexistent/description.ppd"));
  EXPECT_FALSE(PpdModel::Open(std::filesystem::path(PRINTERS_DIR)));
}

TEST(PpdModel, ResolutionKeywords) {
  struct Case {
    const char* keyword;
    std::optional<std::pair<int, int>> expected;
  };
  for (const Case& c : {Case{"600dpi", std::pair{600, 600}}, Case{"600x1200dpi", std::pair{600, 1200}},
                        Case{"dpi", std::nullopt}, Case{"600", std::nullopt}, Case{"0dpi", std::nullopt},
                        Case{"600x dpi", std::nullopt}, Case{"600x1200", std::nullopt}})
    EXPECT_EQ(PpdModel::ParseResolution(c.keyword), c.expected) << c.keyword;
}

}  // namespace
