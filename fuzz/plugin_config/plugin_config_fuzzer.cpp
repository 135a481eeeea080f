// The plug-in configuration file (plugins.ini) among a driver's files, over arbitrary bytes: every
// entry read names a UI or render module, resolved against the driver's dependent files.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "psdriver/plugin_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = ::memfd_create("plugins.ini", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::vector<std::filesystem::path> dependents = {"/drivers/Model/panelkit.so", "/drivers/Model/jobscribe.so",
                                                           "/drivers/Model/plugins.ini"};
    const auto entries = qvx::psdriver::ReadPluginConfig("/proc/self/fd/" + std::to_string(fd), dependents);
    if (entries)
      for (const qvx::psdriver::PluginEntry& entry : *entries)
        if (!entry.configFile.empty() && !entry.configFile.is_absolute() && !entry.driverFile.is_absolute())
          __builtin_trap();
  }
  ::close(fd);
  return 0;
}
