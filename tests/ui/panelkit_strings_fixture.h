// Panelkit's code reads its texts from its own module's string table; these tests link the code
// directly, so they point it at the built module's resources.
#pragma once

#include <gtest/gtest.h>
#include <winbase.h>

#include <string>

#include "module_state.h"

namespace ui_test {

class PanelkitStrings : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string path = PANELKIT_PATH;
    module_ = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
    panelkit::SetModuleInstance(module_);
  }
  static void TearDownTestSuite() {
    panelkit::SetModuleInstance(nullptr);
    FreeLibrary(module_);
    module_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(nullptr, module_) << PANELKIT_PATH; }

  static inline HMODULE module_ = nullptr;
};

}  // namespace ui_test
