// Every test process gets a fresh, empty state root of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "qvx-gdi-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 2;
  setenv("QVX_ROOT", root.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(root);
  return result;
}
