// A booklet job's setup from the printer description: duplex on the short edge where the printer
// has it, whatever duplex the job selected, and nothing added where it has none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "psdriver/devmode_layout.h"
#include "psdriver/ppd_features.h"

namespace {

using namespace qvx::psdriver;

// Gives each test a scratch directory of its own and a helper that carries option selections
// through BuildJobSetup and picks out the Duplex entry of the result.
class BookletSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run side by side out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("qvx-booklet-setup-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The Duplex feature's option and code in the setup of a job with these selections.
  static std::optional<FeatureCode> Duplex(const std::shared_ptr<const PpdModel>& model,
                                           std::vector<std::pair<std::string, std::string>> selections) {
    // The core part starts without selections and gets them one by one. It has to outlive
    // features, which is given its address.
    CoreDevmode core{sizeof(CoreDevmode), kCoreDevmodeSignature, kCoreDevmodeVersion, 0, {}};
    for (const auto& [feature, option] : selections) EXPECT_TRUE(SetSelectedOption(core, feature, option));
    const PpdFeatures features(model, &core);
    DEVMODEW devmode{};
    const PsJobSetup setup = BuildJobSetup(features, devmode, "alice");
    for (const FeatureCode& feature : setup.features)
      if (feature.keyword == "Duplex") return feature;
    // An empty result means the setup holds no Duplex entry at all, which differs from an entry
    // that selects None.
    return std::nullopt;
  }

  std::filesystem::path dir_;
};

TEST_F(BookletSetup, ABookletPrintsDuplexOnTheShortEdge) {
  const auto model = PpdModel::Open(QVX_DEMO_PPD);
  ASSERT_NE(model, nullptr);
  struct Case {
    const char* perSheet;
    const char* duplex;
    const char* option;
    const char* code;
  };
  // The first two rows show that a booklet overrides both None and DuplexNoTumble. The last two
  // show that for other layouts the job's own selection comes through unchanged.
  const Case cases[] = {
      {"Booklet", "None", "DuplexTumble", "<</Duplex true/Tumble true>>setpagedevice"},
      {"Booklet", "DuplexNoTumble", "DuplexTumble", "<</Duplex true/Tumble true>>setpagedevice"},
      {"2", "None", "None", "<</Duplex false>>setpagedevice"},
      {"1", "DuplexNoTumble", "DuplexNoTumble", "<</Duplex true/Tumble false>>setpagedevice"},
  };
  for (const Case& c : cases) {
    const auto duplex = Duplex(model, {{"%PagePerSheet", c.perSheet}, {"Duplex", c.duplex}});
    ASSERT_TRUE(duplex) << c.perSheet << " " << c.duplex;
    EXPECT_EQ(duplex->option, c.option) << c.perSheet << " " << c.duplex;
    EXPECT_EQ(duplex->code, c.code) << c.perSheet << " " << c.duplex;
  }
}

TEST_F(BookletSetup, APrinterWithoutDuplexPrintsTheBookletsSidesOneByOne) {
  // The demo description without its duplex feature.
  std::ifstream in(QVX_DEMO_PPD);
  const std::filesystem::path file = dir_ / "simplex.ppd";
  std::ofstream out(file);
  // A line naming ManualDuplex also contains "Duplex", so the second condition is what keeps it in
  // the copy.
  for (std::string line; std::getline(in, line);)
    if (line.find("Duplex") == std::string::npos || line.find("ManualDuplex") != std::string::npos)
      out << line << "\n";
  // Closing flushes the buffered lines; without it the model could be opened on a truncated file.
  out.close();
  const auto model = PpdModel::Open(file);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->FindFeature("Duplex"), nullptr);
  EXPECT_FALSE(Duplex(model, {{"%PagePerSheet", "Booklet"}}));
}

}  // namespace
