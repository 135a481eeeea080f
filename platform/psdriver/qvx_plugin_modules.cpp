// The core driver's part of the platform's interface for its programs: which plug-ins a driver has.
#include <qvx_platform.h>

#include "psdriver/plugin_host.h"

std::vector<std::filesystem::path> QvxPluginUiModules(HANDLE printer) {
  std::vector<std::filesystem::path> modules;
  if (const std::optional<qvx::psdriver::DriverFiles> files = qvx::psdriver::QueryDriverFiles(printer))
    for (const qvx::psdriver::PluginEntry& plugin : files->plugins)
      if (!plugin.configFile.empty()) modules.push_back(plugin.configFile);
  return modules;
}
