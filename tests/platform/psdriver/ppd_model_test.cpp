/*
 * Checks the model that the driver builds from a printer description. The first tests read the two
 * bundled descriptions and compare features, options, page sizes and attributes with known values.
 * The later ones cover the compiled form: in memory through Compile and FromCompiled, where a
 * stamp ties it to its source, and on disk, where PpdModel::Open writes and renews it by itself.
 * The last one covers the parsing of resolution keywords.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "psdriver/ppd_model.h"

namespace {

using qvx::psdriver::PpdModel;

std::shared_ptr<const PpdModel> Bundled(const char* name) {
  return PpdModel::Open(std::filesystem::path(PRINTERS_DIR) / name);
}

// The feature with the percent sign is the synthesized one; it is looked up like those from the
// file and is never installable.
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
  // The synthesized feature is the last in the list, which is why its options can be read from
  // back() below.
  EXPECT_EQ(model->Features().back().keyword, "%PagePerSheet");
  std::vector<std::string> nup;
  for (const auto& option : model->Features().back().options) nup.push_back(option.keyword);
  // The order counts as well as the content, since the vectors are compared element by element.
  EXPECT_EQ(nup, (std::vector<std::string>{"1", "2", "4", "6", "9", "16", "Booklet"}));
  EXPECT_EQ(model->FindFeature("Duplex")->FindOption("DuplexTumble")->code,
            "<</Duplex true/Tumble true>>setpagedevice");
  EXPECT_EQ(model->GlobalAttribute("NickName"), "Quorvex Demo PS");
  // An unknown keyword gives no value, not an empty one.
  EXPECT_FALSE(model->GlobalAttribute("NoSuchKeyword"));
}

TEST(PpdModel, BasicDescriptionLacksTheOptionalFeatures) {
  const auto model = Bundled("quorvex-basic.ppd");
  ASSERT_TRUE(model);
  for (const char* feature : {"FaxCard", "HasPrintandHold", "HasManualColorCorrection", "HasKeepPreviousPHJobs",
                              "HasManualDuplex", "OutputOrder"})
    EXPECT_EQ(model->FindFeature(feature), nullptr) << feature;
  // The synthesized feature does not depend on the optional ones and is there for this printer
  // too.
  EXPECT_NE(model->FindFeature("%PagePerSheet"), nullptr);
}

TEST(PpdModel, PageSizesCarryDimensionsAndImageableAreas) {
  const auto model = Bundled("quorvex-demo.ppd");
  ASSERT_TRUE(model);
  const auto* a4 = model->FindPageSize("A4");
  ASSERT_NE(a4, nullptr);
  // Sizes are in points of 1/72 inch, so A4's 210 by 297 mm become 595 by 842. The imageable area
  // is measured from the lower left corner: a top of 830 leaves 842 - 830 = 12 points of margin,
  // the same as on the left.
  EXPECT_FLOAT_EQ(a4->width, 595);
  EXPECT_FLOAT_EQ(a4->length, 842);
  EXPECT_FLOAT_EQ(a4->left, 12);
  EXPECT_FLOAT_EQ(a4->top, 830);
  ASSERT_NE(model->FindPageSize("Letter"), nullptr);
  EXPECT_EQ(model->FindPageSize("Tabloid"), nullptr);
}

TEST(PpdModel, UnreadableFilesGiveNoModel) {
  EXPECT_FALSE(PpdModel::Open("/nonexistent/description.ppd"));
  // A folder exists but cannot be read as a description, so it is refused like a missing file.
  EXPECT_FALSE(PpdModel::Open(std::filesystem::path(PRINTERS_DIR)));
}

// The compiled form must either give back an equal model or nothing, never a partly filled one.
TEST(PpdModel, CompiledFormGivesBackTheSameModelAndRefusesAnyOther) {
  const qvx::psdriver::PpdStamp stamp{1234, 5678};
  for (const char* name : {"quorvex-demo.ppd", "quorvex-basic.ppd"}) {
    SCOPED_TRACE(name);
    const auto model = Bundled(name);
    ASSERT_TRUE(model);
    const std::string compiled = model->Compile(stamp);
    const auto back = PpdModel::FromCompiled(compiled, model->File(), stamp);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *model);

    // Each half of the stamp is changed by one in turn, so both have to be compared.
    EXPECT_FALSE(PpdModel::FromCompiled(compiled, model->File(), {1234, 5679}));
    EXPECT_FALSE(PpdModel::FromCompiled(compiled, model->File(), {1235, 5678}));
    // Cuts at nothing, near the start, in the middle and one byte before the end; even the last
    // missing byte must be noticed.
    for (const size_t kept : {size_t(0), size_t(10), compiled.size() / 2, compiled.size() - 1})
      EXPECT_FALSE(PpdModel::FromCompiled(compiled.substr(0, kept), model->File(), stamp)) << kept;
    for (const size_t at : {size_t(0), size_t(40), compiled.size() / 3, compiled.size() - 1}) {
      std::string damaged = compiled;
      // Flipping a single bit always changes the byte, whatever it held, and leaves the length as
      // it was, so a length check alone would not find the damage.
      damaged[at] ^= 0x20;
      EXPECT_FALSE(PpdModel::FromCompiled(damaged, model->File(), stamp)) << at;
    }
    // One byte too many is refused as well.
    EXPECT_FALSE(PpdModel::FromCompiled(compiled + "x", model->File(), stamp));
  }
}

// An installed driver's description (below the state root): compiled beside it on its first
// reading, and read again whole when it changes or when its compiled form is damaged.
TEST(PpdModel, InstalledDescriptionIsCompiledAndFollowsItsChanges) {
  // The folder lies below the state root because the test needs an installed driver's description.
  // QVX_ROOT has to be set, as a path cannot be made from a null pointer.
  const std::filesystem::path folder = std::filesystem::path(std::getenv("QVX_ROOT")) / "drivers" / "Compiled";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "described.ppd";
  // The suffix is added to the whole file name, so .ppd stays in it.
  const std::filesystem::path compiled = file.string() + std::string(PpdModel::kCompiledSuffix);
  std::ifstream in(std::filesystem::path(PRINTERS_DIR) / "quorvex-demo.ppd", std::ios::binary);
  const std::string demo{std::istreambuf_iterator<char>(in), {}};
  const auto write = [&](const std::string& text, const std::filesystem::path& to) {
    std::ofstream(to, std::ios::binary | std::ios::trunc) << text;
  };

  write(demo, file);
  auto model = PpdModel::Open(file);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GlobalAttribute("NickName"), "Quorvex Demo PS");
  ASSERT_TRUE(std::filesystem::exists(compiled));
  // The size tells a real compiled form from the 7 bytes of "damaged" written further down.
  EXPECT_GT(std::filesystem::file_size(compiled), 1000u);

  std::string renamed = demo;
  const std::string nick = "*NickName: \"Quorvex Demo PS\"";
  ASSERT_NE(renamed.find(nick), std::string::npos);
  // The new name is 9 characters longer than the old one, so the file changes in size even if both
  // writes fall within the same clock tick.
  renamed.replace(renamed.find(nick), nick.size(), "*NickName: \"Quorvex Renamed Model PS\"");
  write(renamed, file);
  model = PpdModel::Open(file);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GlobalAttribute("NickName"), "Quorvex Renamed Model PS");

  write("damaged", compiled);
  // Moving the time forward marks the description as changed although its text is the same, so the
  // next Open has to read the text again.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(1));
  model = PpdModel::Open(file);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GlobalAttribute("NickName"), "Quorvex Renamed Model PS");
  // The damaged file has been replaced by a full compiled form, not merely passed over.
  EXPECT_GT(std::filesystem::file_size(compiled), 1000u);
  std::filesystem::remove_all(folder);
}

TEST(PpdModel, ResolutionKeywords) {
  struct Case {
    const char* keyword;
    std::optional<std::pair<int, int>> expected;
  };
  // One number counts for both directions, and two are taken as horizontal by vertical. Refused
  // are a missing number, a missing unit, a zero and an x with no number after it.
  for (const Case& c : {Case{"600dpi", std::pair{600, 600}}, Case{"600x1200dpi", std::pair{600, 1200}},
                        Case{"dpi", std::nullopt}, Case{"600", std::nullopt}, Case{"0dpi", std::nullopt},
                        Case{"600x dpi", std::nullopt}, Case{"600x1200", std::nullopt}})
    EXPECT_EQ(PpdModel::ParseResolution(c.keyword), c.expected) << c.keyword;
}

}  // namespace
