// The main of every test program: each test process gets a fresh, empty state root of its own,
// the C locale's date and time conventions whatever the environment says, and no CUPS server to
// talk to (CUPS jobs fail as they do on a machine without one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "tests").filename().string();
  std::string root = (std::filesystem::temp_directory_path() / ("qvx-" + program + "-XXXXXX")).string();
  if (mkdtemp(root.data()) == nullptr) return 2;
  setenv("QVX_ROOT", root.c_str(), 1);
  setenv("LC_ALL", "C", 1);
  setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(root);
  return result;
}
