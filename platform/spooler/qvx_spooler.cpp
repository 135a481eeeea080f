// The spooler's part of the platform's interface for its programs.
#include <qvx_platform.h>

#include "spooler/driver_package.h"
#include "spooler/port_uri.h"

QvxDriverPackage QvxInstallDriverPackage(const std::filesystem::path& description,
                                         const std::filesystem::path& moduleFolder) {
  qvx::spooler::DriverPackage package = qvx::spooler::InstallDriverPackage(description, moduleFolder);
  // The braces fill the result by position, so this order must match the fields of
  // QvxDriverPackage. The strings are moved because the local package ends here.
  return {package.installed, package.alreadyInstalled, std::move(package.driverName), std::move(package.error)};
}

std::u16string QvxDefaultPrinterPort(std::u16string_view printerName) {
  return qvx::spooler::DefaultPrinterPort(printerName);
}

bool QvxNormalizePort(std::u16string_view text, std::u16string* port, std::string* reason) {
  // On failure the reason comes from ParsePortUri and the caller's port is left untouched.
  const std::optional<qvx::spooler::PortUri> uri = qvx::spooler::ParsePortUri(text, reason);
  if (!uri) return false;
  *port = qvx::spooler::PortUriText(*uri);
  return true;
}
