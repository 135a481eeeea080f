// What a print job maps: a PostScript job on an installed printer needs neither libcups (its
// printer description is read compiled, its port is no CUPS queue) nor the drawing libraries
// (it draws nothing of its own), and so loads none of them nor what they bring.
#include <gtest/gtest.h>

#include "print_watermark_support.h"

namespace {

const std::string kLetter = (std::filesystem::path(__FILE__).parent_path() / "../../../samples/letter.ps").string();

TEST(PrintLibraries, PostScriptJobLoadsNoCupsNorDrawingLibraries) {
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

}  // namespace
