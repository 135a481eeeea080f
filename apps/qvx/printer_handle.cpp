/*
 * Keeps a spooler handle open and reads facts about the printer through it. The constructor opens
 * the handle and the destructor closes it. Information and DescriptionFile call the spooler twice,
 * first for the size and then for the data. DriverName and PortName take their strings from the
 * block that Information returns.
 */
#include "printer_handle.h"

#include <winspool.h>

#include "command.h"
#include "spooler_cli.h"
#include "text_codes.h"

namespace qvx {

Printer::Printer(const std::string& name) : name_(FromUtf8(name)) {
  if (!OpenPrinterW(name_.data(), &handle_, nullptr)) throw Failure(PrinterOpenError(name, GetLastError()));
}

Printer::~Printer() { ClosePrinter(handle_); }

std::vector<uint64_t> Printer::Information() const {
  DWORD needed = 0;
  GetPrinterW(handle_, 2, nullptr, 0, &needed);
  // Rounded up to whole 8-byte words: 20 bytes needed give 20 / 8 + 1 = 3 words, or 24 bytes.
  std::vector<uint64_t> block(needed / sizeof(uint64_t) + 1);
  if (needed == 0 || !GetPrinterW(handle_, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed))
    throw Failure("cannot read the printer's settings");
  return block;
}

std::u16string Printer::DriverName() const {
  const std::vector<uint64_t> block = Information();
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
  if (info->pDriverName == nullptr) throw Failure("cannot read the printer's driver name");
  // The return copies the string, because the pointer leads into block, which is freed when the
  // method ends.
  return info->pDriverName;
}

std::u16string Printer::PortName() const {
  const std::vector<uint64_t> block = Information();
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
  return info->pPortName != nullptr ? info->pPortName : u"";
}

std::string Printer::DescriptionFile() const {
  DWORD needed = 0;
  GetPrinterDriverW(handle_, nullptr, 2, nullptr, 0, &needed);
  std::vector<uint64_t> block(needed / sizeof(uint64_t) + 1);  // aligned for the structure
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(block.data());
  // The order matters: info already points at block, but its fields mean something only once the
  // call has succeeded.
  if (needed == 0 || !GetPrinterDriverW(handle_, nullptr, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed) ||
      info->pDataFile == nullptr)
    throw Failure("cannot read the printer's description file");
  return ToUtf8(info->pDataFile);
}

void Printer::TouchPreferences() { DocumentPropertiesW(nullptr, handle_, name_.data(), nullptr, nullptr, 0); }

}  // namespace qvx
