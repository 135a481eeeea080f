// Installing the driver for a printer description (PPD): what an installer program asks of the
// platform. Internal to the platform and its programs.
#pragma once

#include <filesystem>
#include <string>

namespace qvx::spooler {

struct DriverPackage {
  bool installed = false;          // the driver is there now (new or found)
  bool alreadyInstalled = false;   // it was there before: nothing was copied or changed
  std::u16string driverName;       // the description's *ModelName
  std::string error;               // why not, when not installed
};

// Reads the description with libcups and, unless a driver of its model name is installed already,
// copies the description, the two plug-ins it names (*QvxConfigFile, the UI plug-in, and
// *QvxDriverFile, the render plug-in: file names in `moduleFolder`) and a plug-in configuration
// file naming them into the drivers folder's folder for the model, and installs the driver
// (AddPrinterDriverExW, level 3) with the platform library as its UI and render module. A
// description libcups cannot read, or one that names no plug-ins, installs nothing.
DriverPackage InstallDriverPackage(const std::filesystem::path& description, const std::filesystem::path& moduleFolder);

// The port a printer gets when none is named: a file below the state root's output folder,
// named after the printer. The output folder is created.
std::u16string DefaultPrinterPort(std::u16string_view printerName);

}  // namespace qvx::spooler
