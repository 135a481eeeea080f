#include "spooler/driver_package.h"

// libcups marks its PPD reader deprecated in favour of queue-based queries; a driver is installed
// from a description file, not from a queue, so the reader is what is needed here.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <memory>

#include "base/state_root.h"
#include "base/unicode.h"
#include "spooler/description_check.h"
#include "spooler/spool_database.h"
#include "spooler/spool_records.h"
#include "winbase.h"
#include "winspool.h"

namespace qvx::spooler {

namespace {

constexpr char kPluginConfiguration[] = "plugins.ini";
// The driver's help file, shipped when the build made one.
constexpr char kHelpFile[] = "panelkit.chm";

// What a printer description says of its driver: the model, which names the driver, and the two
// plug-in modules, which the driver's package brings (file names in the package's module folder).
struct Description {
  std::string model;
  std::string configFile;  // the UI plug-in
  std::string driverFile;  // the render plug-in
};

// A bare file name: the description is outside input, and its plug-ins come from the module
// folder only.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// The description's model name and plug-ins, or none with the reason (libcups' own, for a
// description it cannot read).
bool ReadDescription(const std::filesystem::path& description, Description* read, std::string* error) {
  std::ifstream in(description, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (const std::optional<std::string> fault = in ? CheckDescription(text) : std::nullopt) {
    *error = "the printer description " + description.string() + " cannot be installed: " + *fault;
    return false;
  }
  const std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(description.c_str()));
  if (ppd == nullptr) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    *error = "cannot read the printer description " + description.string() + ": " + ppdErrorString(status);
    if (status != PPD_FILE_OPEN_ERROR) *error += " on line " + std::to_string(line);
    return false;
  }
  if (ppd->modelname == nullptr || *ppd->modelname == '\0') {
    *error = "the printer description " + description.string() + " has no *ModelName";
    return false;
  }
  read->model = ppd->modelname;
  for (auto [keyword, file] : {std::pair{"QvxConfigFile", &read->configFile}, std::pair{"QvxDriverFile", &read->driverFile}}) {
    const ppd_attr_t* attribute = ppdFindAttr(ppd.get(), keyword, nullptr);
    *file = attribute != nullptr && attribute->value != nullptr ? attribute->value : "";
    if (!IsPlainFileName(*file)) {
      *error = "the printer description " + description.string() + " names no plug-in file as *" + keyword;
      return false;
    }
  }
  return true;
}

// The driver's name is also its folder's name.
bool IsUsableFolderName(const std::string& name) {
  return name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The platform library: the core driver, whose UI and render modules it holds.
std::filesystem::path PlatformLibrary() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&AddPrinterDriverExW), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::filesystem::path(info.dli_fname) : path;
}

bool CopyFiles(const std::filesystem::path& description, const Description& read,
               const std::filesystem::path& moduleFolder, const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  base::MakePrivateFolder(folder);
  const auto copy = [&](const std::filesystem::path& from) {
    std::filesystem::copy_file(from, folder / from.filename(), std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) *error = "cannot copy " + from.string() + " to " + folder.string() + ": " + ec.message();
    return !ec;
  };
  if (ec) {
    *error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  if (!copy(description)) return false;
  for (const std::string& plugin : {read.configFile, read.driverFile})
    if (!copy(moduleFolder / plugin)) return false;
  if (std::filesystem::is_regular_file(moduleFolder / kHelpFile, ec) && !copy(moduleFolder / kHelpFile)) return false;
  std::ofstream configuration(folder / kPluginConfiguration, std::ios::binary | std::ios::trunc);
  configuration << "[OEMFiles]\nOEMConfigFile1=" << read.configFile << "\nOEMDriverFile1=" << read.driverFile << "\n";
  configuration.close();
  if (!configuration) *error = "cannot write " + (folder / kPluginConfiguration).string();
  return bool(configuration);
}

std::u16string Wide(const std::filesystem::path& path) { return base::FromUtf8(path.string()); }

}  // namespace

DriverPackage InstallDriverPackage(const std::filesystem::path& description, const std::filesystem::path& moduleFolder) {
  DriverPackage package;
  Description read;
  if (!ReadDescription(description, &read, &package.error)) return package;
  const std::string& model = read.model;
  if (!IsUsableFolderName(model)) {
    package.error = "the *ModelName \"" + model + "\" cannot name a driver folder";
    return package;
  }
  package.driverName = base::FromUtf8(model);
  DriverRecord existing;
  if (FindDriver(package.driverName, &existing) == ERROR_SUCCESS) {
    package.installed = package.alreadyInstalled = true;
    package.driverName = existing.name;
    return package;
  }
  for (const std::string& plugin : {read.configFile, read.driverFile}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(moduleFolder / plugin, ec)) {
      package.error = "the plug-in " + (moduleFolder / plugin).string() + " is missing";
      return package;
    }
  }
  const std::filesystem::path platform = PlatformLibrary();
  if (platform.empty()) {
    package.error = "cannot find the platform library";
    return package;
  }

  const std::filesystem::path folder = DriversFolder() / model;
  std::error_code ec;
  const bool folderExisted = std::filesystem::exists(folder, ec);
  if (!CopyFiles(description, read, moduleFolder, folder, &package.error)) {
    if (!folderExisted) std::filesystem::remove_all(folder, ec);
    return package;
  }

  std::u16string name = package.driverName, environment = kEnvironment, platformPath = Wide(platform),
                 dataFile = Wide(folder / description.filename()), help, monitor, datatype = u"RAW";
  std::u16string dependentFiles;
  for (const std::string& plugin : {read.configFile, read.driverFile}) dependentFiles += Wide(folder / plugin) + u'\0';
  dependentFiles += Wide(folder / kPluginConfiguration) + u'\0';
  if (std::filesystem::is_regular_file(folder / kHelpFile, ec)) {
    help = Wide(folder / kHelpFile);
    dependentFiles += help + u'\0';
  }
  dependentFiles += u'\0';
  std::u16string configFile = platformPath;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = platformPath.data();
  info.pDataFile = dataFile.data();
  info.pConfigFile = configFile.data();
  info.pHelpFile = help.data();
  info.pDependentFiles = dependentFiles.data();
  info.pMonitorName = monitor.data();
  info.pDefaultDataType = datatype.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) {
    package.error = "the spooler refused the driver (error " + std::to_string(GetLastError()) + ")";
    if (!folderExisted) std::filesystem::remove_all(folder, ec);
    return package;
  }
  package.installed = true;
  return package;
}

std::u16string DefaultPrinterPort(std::u16string_view printerName) {
  // Each name has a file of its own: '/' and '%' are written as %2F and %25 (so "a/b" and "a_b"
  // no longer meet), and a leading '.' as %2E, so that no file is hidden.
  std::string file;
  for (const char c : base::ToUtf8(printerName)) {
    if (c == '/' || c == '%' || (c == '.' && file.empty())) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      file += '%';
      file += kHex[(c >> 4) & 0xF];
      file += kHex[c & 0xF];
    } else {
      file += c;
    }
  }
  const std::filesystem::path folder = base::StateRoot() / "output";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return base::FromUtf8("file:" + (folder / (file + ".prn")).string());
}

}  // namespace qvx::spooler
