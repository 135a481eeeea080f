// What a print job loads: a PostScript job on an installed printer needs neither libcups (its
// printer description is read compiled, its port is no CUPS queue) nor the drawing libraries
// (it draws nothing of its own), and so loads none of them nor what they bring; a job with a
// watermark reads fontconfig's configuration only when the font it chose before may have changed.
#include <gtest/gtest.h>

#include "print_watermark_support.h"

namespace {

const std::string kLetter = (std::filesystem::path(__FILE__).parent_path() / "../../../samples/letter.ps").string();

TEST(PrintLibraries, PostScriptJobLoadsNoCupsNorDrawingLibraries) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "sanitizer builds start with these libraries loaded";
#endif
  qvx::test::PrintTest test;
  const auto print = [&] {
    return qvx::test::RunProgram(QVX_BINARY, {"print", "-P", "Demo", "-o", (test / "job.prn").string(), kLetter},
                                 {{"QVX_ROOT", test.root().string()}, {"LD_DEBUG", "files"}});
  };
  const qvx::test::RunResult first = print();
  ASSERT_EQ(first.status, 0) << first.err;
  // The dynamic linker names every library it loads ("file=libsqlite3.so.0 [0];  needed by ...").
  ASSERT_NE(first.err.find("file=libsqlite3.so.0"), std::string::npos) << first.err;
  const qvx::test::RunResult second = print();
  ASSERT_EQ(second.status, 0) << second.err;
  for (const char* library : {"file=libcups.so", "file=libcairo.so", "file=libfontconfig.so", "file=libfreetype.so"})
    EXPECT_EQ(second.err.find(library), std::string::npos) << library;
  EXPECT_NE(second.err.find("panelkit.so"), std::string::npos);
}

TEST(PrintLibraries, WatermarkFontChoiceIsRememberedUntilFontconfigsPlacesChange) {
  qvx::test::PrintTest test;
  const std::filesystem::path config = test / "config";
  std::filesystem::create_directories(config);
  // fontconfig names each configuration file it reads, on the output, when FC_DEBUG has 1024.
  const auto print = [&](const std::string& job, bool ownConfig) {
    std::vector<std::pair<std::string, std::string>> environment = {{"QVX_ROOT", test.root().string()},
                                                                    {"FC_DEBUG", "1024"}};
    if (ownConfig) environment.emplace_back("XDG_CONFIG_HOME", config.string());
    const qvx::test::RunResult run = qvx::test::RunProgram(
        QVX_BINARY, {"print", "-P", "Demo", "--watermark", "Draft", "-o", (test / job).string(), kLetter}, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    return (run.out + run.err).find("Loading config file") != std::string::npos;
  };
  EXPECT_TRUE(print("first.prn", false));
  EXPECT_FALSE(print("second.prn", false));
  EXPECT_EQ(qvx::test::ReadFile(test / "first.prn"), qvx::test::ReadFile(test / "second.prn"));
  EXPECT_TRUE(print("other-environment.prn", true));
  EXPECT_FALSE(print("same-environment.prn", true));
  // A configuration folder of the user's own, made since, may hold rules that change the choice.
  std::filesystem::create_directories(config / "fontconfig");
  EXPECT_TRUE(print("new-folder.prn", true));
  EXPECT_EQ(qvx::test::ReadFile(test / "first.prn"), qvx::test::ReadFile(test / "new-folder.prn"));
}

}  // namespace
