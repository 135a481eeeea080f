// A printer installed from one of the bundled printer descriptions, with the real Panelkit module
// as its UI plug-in. Each call installs a driver of its own (the description's model name gets
// the suffix), so tests in one process keep out of each other's way.
#pragma once

#include <winbase.h>
#include <winspool.h>

#include <filesystem>
#include <string>

namespace psdriver_test {

std::u16string Wide(const std::string& text);
std::string Narrow(std::u16string_view text);

struct InstalledPrinter {
  std::u16string driverName;
  std::u16string printerName;
  std::filesystem::path dataFile;
  HANDLE handle = nullptr;  // open; the destructor closes it and removes the printer and its driver

  InstalledPrinter() = default;
  InstalledPrinter(InstalledPrinter&& other) noexcept;
  InstalledPrinter& operator=(InstalledPrinter&& other) noexcept;
  ~InstalledPrinter();
};

// description: a file name in the bundled printers folder. Fails the test (fatally) when the
// driver or the printer cannot be installed.
InstalledPrinter InstallPrinter(const std::string& description, const std::string& suffix);

// The running test's name, usable as a suffix.
std::string TestSuffix();

// The directory the test program's companion modules are copied from.
std::filesystem::path ModuleFolder();

}  // namespace psdriver_test
