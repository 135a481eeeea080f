/*
 * Checks how the core driver finds and loads its plug-ins. The first test parses a handwritten
 * plugins.ini without any printer. The other two install a real printer, ask QueryDriverFiles for
 * its plug-in list and use the config file found there, either to load the module or to compare it
 * with what QvxPluginUiModules tells a program.
 */
#include <gtest/gtest.h>
#include <qvx_platform.h>

#include <fstream>

#include "base/state_root.h"
#include "installed_printer.h"
#include "psdriver/core_ui.h"
#include "psdriver/plugin_host.h"

namespace {

using namespace qvx::psdriver;

// Each name gets its own folder, since the parser resolves files relative to the ini's place.
std::filesystem::path WriteIni(const std::string& name, const std::string& text) {
  const std::filesystem::path folder = qvx::base::StateRoot() / "ini" / name;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "plugins.ini") << text;
  return folder / "plugins.ini";
}

TEST(PluginConfig, EntriesInIndexOrderResolvedAgainstTheDependentFiles) {
  // The text mixes what must be read with what must be passed over: a comment, another section,
  // index 0, an index that is no number, and a key in lower case with blanks around it.
  const std::filesystem::path ini = WriteIni("order",
                                             "; plug-ins\n[Other]\nOEMConfigFile1=ignored.so\n"
                                             "[OEMFiles]\n  oemdriverfile2 = two.so \nOEMConfigFile1=panelkit.so\n"
                                             "OEMDriverFile1=jobscribe.so\nOEMConfigFile0=zero.so\nOEMConfigFileX=x.so\n");
  const std::vector<std::filesystem::path> dependent = {"/drivers/q/panelkit.so", "/drivers/q/plugins.ini"};
  const auto entries = ReadPluginConfig(ini, dependent);
  ASSERT_TRUE(entries);
  // Only indexes 1 and 2 remain, and in that order, although the file names 2 first.
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].index, 1u);
  EXPECT_EQ((*entries)[0].configFile, "/drivers/q/panelkit.so");
  // jobscribe.so is not among the dependent files, so it resolves to the ini's own folder, whereas
  // panelkit.so takes the full path from the list.
  EXPECT_EQ((*entries)[0].driverFile, ini.parent_path() / "jobscribe.so");
  EXPECT_EQ((*entries)[1].index, 2u);
  EXPECT_TRUE((*entries)[1].configFile.empty());
  EXPECT_EQ((*entries)[1].driverFile, ini.parent_path() / "two.so");
  // A missing file gives no result at all, which differs from an empty list of entries.
  EXPECT_FALSE(ReadPluginConfig(ini.parent_path() / "missing.ini", {}));
}

TEST(PluginHost, LoadsPanelkitAndPublishesTheHelper) {
  const auto printer = psdriver_test::InstallPrinter("quorvex-basic.ppd", psdriver_test::TestSuffix());
  const auto files = QueryDriverFiles(printer.handle);
  ASSERT_TRUE(files);
  EXPECT_EQ(files->driverName, printer.driverName);
  ASSERT_EQ(files->plugins.size(), 1u);
  // Starts as a failure, so the message below cannot show a success code that nobody set.
  HRESULT result = E_FAIL;
  auto plugin = LoadUiPlugin(files->plugins[0].configFile, CoreUiHelper(), &result);
  ASSERT_TRUE(plugin) << std::hex << result;
  DWORD signature = 0;
  DWORD needed = 0;
  EXPECT_EQ(plugin->get()->GetInfo(OEMGI_GETSIGNATURE, &signature, sizeof(signature), &needed), S_OK);
  EXPECT_EQ(signature, 0x51525658u);  // 'QRVX'

  // The render interface is not Panelkit's: nothing stays loaded.
  EXPECT_FALSE(LoadRenderPlugin(files->plugins[0].configFile, nullptr, &result));
  EXPECT_EQ(result, CLASS_E_CLASSNOTAVAILABLE);
  // A module that cannot be opened must also report a failing code, not just return nothing.
  EXPECT_FALSE(LoadUiPlugin("/nonexistent/module.so", nullptr, &result));
  EXPECT_TRUE(FAILED(result));
}

TEST(PluginHost, ProgramsFindTheUiModulesTheCoreDriverLoads) {
  const auto printer = psdriver_test::InstallPrinter("quorvex-basic.ppd", psdriver_test::TestSuffix());
  const auto files = QueryDriverFiles(printer.handle);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->plugins.size(), 1u);
  EXPECT_EQ(QvxPluginUiModules(printer.handle), std::vector<std::filesystem::path>{files->plugins[0].configFile});
  EXPECT_EQ(files->plugins[0].configFile.filename(), "panelkit.so");
  // Without a printer the answer is an empty list, so callers need no check of their own.
  EXPECT_TRUE(QvxPluginUiModules(nullptr).empty());
}

}  // namespace
