/*
 * Installs a throwaway printer for a test and removes it again. InstallPrinter copies a bundled
 * description under a changed model name, installs it as a driver together with the modules from
 * ModuleFolder, adds a printer on that driver and returns an InstalledPrinter that owns both.
 * Moving that object hands the ownership on, and its destructor deletes the printer first and the
 * driver after it. The description copies and the modules stay below the state root.
 */
#include "installed_printer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/state_root.h"
#include "base/unicode.h"
#include "spooler/driver_package.h"

namespace psdriver_test {

std::u16string Wide(const std::string& text) { return qvx::base::FromUtf8(text); }
std::string Narrow(std::u16string_view text) { return qvx::base::ToUtf8(text); }

// The source's handle is cleared so that only one of the two objects deletes and closes the
// printer.
InstalledPrinter::InstalledPrinter(InstalledPrinter&& other) noexcept
    : driverName(std::move(other.driverName)),
      printerName(std::move(other.printerName)),
      dataFile(std::move(other.dataFile)),
      handle(other.handle) {
  other.handle = nullptr;
}

// Swapping passes the target's former printer to other, whose destructor then removes it;
// assigning a temporary therefore removes the old printer at once.
InstalledPrinter& InstalledPrinter::operator=(InstalledPrinter&& other) noexcept {
  std::swap(driverName, other.driverName);
  std::swap(printerName, other.printerName);
  std::swap(dataFile, other.dataFile);
  std::swap(handle, other.handle);
  return *this;
}

// The printer and its driver go again, so that the test leaves the spooler as it found it.
InstalledPrinter::~InstalledPrinter() {
  // The printer goes before its driver, because a driver still used by a printer cannot be
  // deleted. DeletePrinter needs the open handle, so closing comes last.
  if (handle != nullptr) {
    DeletePrinter(handle);
    ClosePrinter(handle);
  }
  if (!driverName.empty()) DeletePrinterDriverExW(nullptr, nullptr, driverName.data(), DPD_DELETE_ALL_FILES, 0);
}

// Works only while a test is running, as there is no current test info otherwise. Parameterised
// tests have slashes in their names; these become dots because the suffix also names a folder.
std::string TestSuffix() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '.';
  return name;
}

std::filesystem::path ModuleFolder() {
  // Panelkit from the build with its help file; the render module too when the program names one
  // (its printer device contexts load it), else a placeholder that is never loaded.
  const std::filesystem::path folder = qvx::base::StateRoot() / "test-modules";
  // panelkit.so serves as the mark that the folder is filled, so later calls with the same state
  // root reuse it.
  if (!std::filesystem::exists(folder / "panelkit.so")) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(PANELKIT_PATH, folder / "panelkit.so",
                               std::filesystem::copy_options::overwrite_existing);
#ifdef JOBSCRIBE_PATH
    std::filesystem::copy_file(JOBSCRIBE_PATH, folder / "jobscribe.so", std::filesystem::copy_options::overwrite_existing);
#else
    std::ofstream(folder / "jobscribe.so") << "";
#endif
    // The help file, when the build made one.
    const std::filesystem::path help = std::filesystem::path(PANELKIT_PATH).parent_path() / "panelkit.chm";
    if (std::filesystem::exists(help)) std::filesystem::copy_file(help, folder / "panelkit.chm");
  }
  return folder;
}

InstalledPrinter InstallPrinter(const std::string& description, const std::string& suffix) {
  std::ifstream in(std::filesystem::path(PRINTERS_DIR) / description);
  std::stringstream text;
  text << in.rdbuf();
  std::string ppd = text.str();
  const std::string key = "*ModelName: \"";
  const size_t at = ppd.find(key);
  EXPECT_NE(at, std::string::npos);
  const size_t end = ppd.find('"', at + key.size());
  // The suffix goes inside the quotes: a model "X" with suffix "S.T" becomes "X S.T". This gives
  // each test's driver its own name.
  const std::string model = ppd.substr(at + key.size(), end - at - key.size()) + " " + suffix;
  ppd.replace(at + key.size(), end - at - key.size(), model);

  const std::filesystem::path folder = qvx::base::StateRoot() / "test-descriptions" / suffix;
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / description;
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the installation below reads it.
  std::ofstream(copy) << ppd;

  const qvx::spooler::DriverPackage package = qvx::spooler::InstallDriverPackage(copy, ModuleFolder());
  EXPECT_TRUE(package.installed) << package.error;

  InstalledPrinter printer;
  printer.driverName = package.driverName;
  printer.printerName = Wide("Printer " + suffix);
  std::u16string port = qvx::spooler::DefaultPrinterPort(printer.printerName);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.printerName.data();
  info.pDriverName = printer.driverName.data();
  info.pPortName = port.data();
  printer.handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(printer.handle, nullptr) << GetLastError();

  DWORD needed = 0;
  GetPrinterDriverW(printer.handle, nullptr, 2, nullptr, 0, &needed);
  // The block is made of 64-bit units so that the structure and its pointers are aligned. The
  // division rounds down and the added unit covers the rest: 20 bytes need 3 units, and 0 bytes
  // still give one.
  std::vector<uint64_t> block(needed / 8 + 1);
  // The returned strings lie inside block, so the path is copied out before block goes. If the
  // query fails, dataFile stays empty.
  if (GetPrinterDriverW(printer.handle, nullptr, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed))
    printer.dataFile = Narrow(reinterpret_cast<DRIVER_INFO_2W*>(block.data())->pDataFile);
  return printer;
}

}  // namespace psdriver_test
