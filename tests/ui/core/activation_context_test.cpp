// Panelkit's activation context: the manifest the module carries, and the sheet's pages that are
// made inside the context made from it.
#include <gtest/gtest.h>

#include <winbase.h>
#include <winuser.h>

#include <string>

#include "activation_context.h"
#include "installed_printer.h"

namespace {

TEST(ActivationContext, TheModuleManifestAsksForVersion6OfTheCommonControls) {
  const std::u16string path = psdriver_test::Wide(PANELKIT_PATH);
  const HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(nullptr, module);
  // A DLL carries its manifest for isolation-aware use under resource id 2; an executable uses id
  // 1.
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(2), RT_MANIFEST);
  ASSERT_NE(nullptr, found) << "manifest resource 2";
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  ASSERT_NE(nullptr, bytes);
  // Resource data has no terminating null, so the length must come from SizeofResource.
  const std::string manifest(bytes, SizeofResource(module, found));
  const size_t dependency = manifest.find("<dependentAssembly>");
  ASSERT_NE(std::string::npos, dependency);
  // Cuts the text down to the dependency, so that the name and version of the module's own
  // identity cannot satisfy the checks.
  const std::string dependent = manifest.substr(dependency, manifest.find("</dependentAssembly>") - dependency);
  EXPECT_NE(std::string::npos, dependent.find(R"(name="Microsoft.Windows.Common-Controls")"));
  EXPECT_NE(std::string::npos, dependent.find(R"(version="6.0.0.0")"));
  FreeLibrary(module);
}

// Equal handles from two requests show that the context is cached. After the release the old
// handle must no longer activate, and a new request must still succeed.
TEST(ActivationContext, IsMadeOnceAndKeptUntilReleased) {
  const HANDLE first = panelkit::ActivationContext();
  ASSERT_NE(INVALID_HANDLE_VALUE, first);
  EXPECT_EQ(first, panelkit::ActivationContext());
  panelkit::ReleaseActivationContext();
  ULONG_PTR cookie = 0;
  // Failure to activate is the only visible sign here that the handle was really released and not
  // just forgotten.
  EXPECT_FALSE(ActivateActCtx(first, &cookie)) << "released with the module";
  EXPECT_NE(INVALID_HANDLE_VALUE, panelkit::ActivationContext()) << "the next request makes one again";
}

}  // namespace
