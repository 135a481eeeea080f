// Installing a driver from a printer description: its files in the driver's own folder, the
// platform library as its modules, and nothing at all from a description libcups cannot read.
#include "base/state_root.h"
#include "spooler/driver_package.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

class DriverPackages : public SpoolerTest {
 protected:
  // Stand-ins for the two plug-ins: the installation copies them, it does not load them.
  std::filesystem::path Modules() {
    const std::filesystem::path folder = Folder("lib");
    WriteFile(folder / "panelkit.so", "panelkit");
    WriteFile(folder / "jobscribe.so", "jobscribe");
    return folder;
  }
};

std::vector<std::u16string> SplitList(LPCWSTR list) {
  std::vector<std::u16string> entries;
  for (LPCWSTR entry = list; entry != nullptr && *entry != u'\0'; entry += entries.back().size() + 1)
    entries.emplace_back(entry);
  return entries;
}

TEST_F(DriverPackages, ADescriptionInstallsItsModelsDriverWithThePlugins) {
  const qvx::spooler::DriverPackage package =
      qvx::spooler::InstallDriverPackage(std::filesystem::path(FIXTURES) / "tiny.ppd", Modules());
  ASSERT_TRUE(package.installed) << package.error;
  RemoveDriverAtEnd(package.driverName);
  EXPECT_FALSE(package.alreadyInstalled);
  EXPECT_EQ(package.driverName, u"Tiny Test PS");

  const std::filesystem::path folder = qvx::base::StateRoot() / "drivers" / "Tiny Test PS";
  EXPECT_EQ(ReadFile(folder / "tiny.ppd"), ReadFile(std::filesystem::path(FIXTURES) / "tiny.ppd"));
  EXPECT_EQ(ReadFile(folder / "panelkit.so"), "panelkit");
  EXPECT_EQ(ReadFile(folder / "jobscribe.so"), "jobscribe");
  EXPECT_EQ(ReadFile(folder / "plugins.ini"), "[OEMFiles]\nOEMConfigFile1=panelkit.so\nOEMDriverFile1=jobscribe.so\n");

  HANDLE printer = AddPrinter(package.driverName, u"file:/tmp/tiny.prn");
  InfoBuffer buffer = QueryInfo([&](LPBYTE data, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer, nullptr, 3, data, size, needed);
  });
  const auto* info = buffer.as<DRIVER_INFO_3W>();
  EXPECT_EQ(Narrow(WideOrEmpty(info->pDataFile)), (folder / "tiny.ppd").string());
  const std::filesystem::path platform = Narrow(WideOrEmpty(info->pConfigFile));
  // The core driver is the module that carries the platform: this test program.
  EXPECT_TRUE(std::filesystem::equivalent(platform, "/proc/self/exe")) << platform;
  EXPECT_EQ(WideOrEmpty(info->pDriverPath), WideOrEmpty(info->pConfigFile));
  EXPECT_EQ(SplitList(info->pDependentFiles),
            (std::vector<std::u16string>{Wide((folder / "panelkit.so").string()), Wide((folder / "jobscribe.so").string()),
                                         Wide((folder / "plugins.ini").string())}));

  const qvx::spooler::DriverPackage again =
      qvx::spooler::InstallDriverPackage(std::filesystem::path(FIXTURES) / "tiny.ppd", Modules());
  EXPECT_TRUE(again.installed);
  EXPECT_TRUE(again.alreadyInstalled);
}

TEST_F(DriverPackages, AnUnreadableDescriptionInstallsNothing) {
  const qvx::spooler::DriverPackage package =
      qvx::spooler::InstallDriverPackage(std::filesystem::path(FIXTURES) / "broken.ppd", Modules());
  EXPECT_FALSE(package.installed);
  EXPECT_NE(package.error.find("broken.ppd"), std::string::npos) << package.error;
  // libcups' own words, and where it stopped: the second group opens on line 4.
  EXPECT_NE(package.error.find("OpenGroup without a CloseGroup first on line 4"), std::string::npos) << package.error;
  EXPECT_FALSE(std::filesystem::exists(qvx::base::StateRoot() / "drivers" / "Broken PS"));
  std::u16string name = u"Broken PS";
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, name.data(), 0, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(DriverPackages, MissingPluginsInstallNothing) {
  // A model of its own, so that no other test's installation is found instead.
  std::string description = ReadFile(std::filesystem::path(FIXTURES) / "tiny.ppd");
  const std::string model = "*ModelName: \"Tiny Test PS\"";
  description.replace(description.find(model), model.size(), "*ModelName: \"Lonely PS\"");
  const std::filesystem::path ppd = Folder("ppd") / "lonely.ppd";
  WriteFile(ppd, description);
  const qvx::spooler::DriverPackage package = qvx::spooler::InstallDriverPackage(ppd, Folder("empty-lib"));
  EXPECT_FALSE(package.installed);
  EXPECT_NE(package.error.find("panelkit.so"), std::string::npos) << package.error;
  EXPECT_FALSE(std::filesystem::exists(qvx::base::StateRoot() / "drivers" / "Lonely PS"));
}

// The plug-ins are the description's to name, as bare file names of the package's module folder.
TEST_F(DriverPackages, TheDescriptionNamesItsPlugins) {
  const std::string tiny = ReadFile(std::filesystem::path(FIXTURES) / "tiny.ppd");
  const std::string ui = "*QvxConfigFile: \"panelkit.so\"\n";
  ASSERT_NE(tiny.find(ui), std::string::npos);
  struct Case {
    const char* model;
    const char* uiLine;  // what stands in the description instead of the UI plug-in's line
    const char* error;   // empty: installed
  };
  const Case cases[] = {
      {"Renamed PS", "*QvxConfigFile: \"ui-module.so\"\n", ""},
      {"Unnamed PS", "", "names no plug-in file as *QvxConfigFile"},
      {"Climbing PS", "*QvxConfigFile: \"../lib/panelkit.so\"\n", "names no plug-in file as *QvxConfigFile"},
  };
  const std::filesystem::path modules = Modules();
  WriteFile(modules / "ui-module.so", "renamed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::string description = tiny;
    description.replace(description.find(ui), ui.size(), c.uiLine);
    description.replace(description.find("*ModelName: \"Tiny Test PS\""), 26, std::string("*ModelName: \"") + c.model + "\"");
    const std::filesystem::path ppd = Folder("ppd") / "named.ppd";
    WriteFile(ppd, description);
    const qvx::spooler::DriverPackage package = qvx::spooler::InstallDriverPackage(ppd, modules);
    const std::filesystem::path folder = qvx::base::StateRoot() / "drivers" / c.model;
    if (*c.error != 0) {
      EXPECT_FALSE(package.installed);
      EXPECT_NE(package.error.find(c.error), std::string::npos) << package.error;
      EXPECT_FALSE(std::filesystem::exists(folder));
      continue;
    }
    ASSERT_TRUE(package.installed) << package.error;
    RemoveDriverAtEnd(package.driverName);
    EXPECT_EQ(ReadFile(folder / "ui-module.so"), "renamed");
    EXPECT_EQ(ReadFile(folder / "plugins.ini"), "[OEMFiles]\nOEMConfigFile1=ui-module.so\nOEMDriverFile1=jobscribe.so\n");
  }
}

}  // namespace
}  // namespace spooler_test
