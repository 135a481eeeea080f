// qvx driver: lists and removes installed printer drivers.
#include <winnls.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "command.h"
#include "reg_data.h"
#include "spooler_cli.h"
#include "text_codes.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx driver list\n"
    "       qvx driver remove NAME\n"
    "A driver is removed with its files, and every user's settings for it; printers that use it\n"
    "must be removed first.";

int List(Args args) {
  if (!args.empty()) throw UsageError("list takes no arguments");
  DWORD count = 0;
  // The level 2 passed here must match the DRIVER_INFO_2W the loop reads the buffer as; count is
  // set by the same call.
  const SpoolerAnswer drivers("listing drivers", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return EnumPrinterDriversW(nullptr, nullptr, 2, buffer, size, needed, &count);
  });
  for (DWORD i = 0; i < count; ++i) {
    const DRIVER_INFO_2W& driver = drivers.as<DRIVER_INFO_2W>()[i];
    std::printf("%s\tdata-file: %s\n", Text(driver.pName).c_str(), Text(driver.pDataFile).c_str());
  }
  return 0;
}

// Tries the deletion first and looks for printers only when the spooler reports the driver in use,
// so that the error can name what has to go. Any other error is reported as it is.
int Remove(Args args) {
  if (args.size() != 1) throw UsageError("remove needs one driver name");
  std::u16string name = FromUtf8(args[0]);
  if (DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_ALL_FILES, 0)) {
    std::printf("removed driver '%s'\n", args[0].c_str());
    return 0;
  }
  // Read at once, since later calls into the system can overwrite it.
  const DWORD error = GetLastError();
  if (error != ERROR_PRINTER_DRIVER_IN_USE) throw Failure("driver '" + args[0] + "': " + SpoolerError(error));
  std::string users;
  int count = 0;
  const PrinterList printers;
  for (DWORD i = 0; i < printers.count; ++i) {
    // The TRUE ignores case, so a name typed in other capitals still finds its printers; -1 marks
    // both strings as null-terminated.
    if (CompareStringOrdinal(printers[i].pDriverName, -1, name.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
    // Two printers A and B build up as 'A' and then 'A', 'B', and count 2 selects the plural
    // wording below.
    users += (users.empty() ? "'" : ", '") + Text(printers[i].pPrinterName) + "'";
    ++count;
  }
  throw Failure("driver '" + args[0] + "' is used by " + (count == 1 ? "printer " : "printers ") + users +
                ": remove " + (count == 1 ? "it" : "them") + " first (qvx printer remove NAME)");
}

int Run(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  // The subcommand word is cut off, so args[0] in Remove is the driver's name.
  if (args[0] == "list") return List(args.subspan(1));
  if (args[0] == "remove") return Remove(args.subspan(1));
  throw UsageError("unknown subcommand '" + args[0] + "'");
}

const CommandRegistration registration({"driver", "list and remove printer drivers", kUsage, Run});

}  // namespace

}  // namespace qvx
