// qvx printer: installs a printer from its description (PPD), lists, shows and removes printers.
#include <qvx_platform.h>
#include <winspool.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "command.h"
#include "display_session.h"
#include "printer_handle.h"
#include "reg_data.h"
#include "spooler_cli.h"
#include "text_codes.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx printer add NAME --ppd FILE [--port URI]\n"
    "       qvx printer list\n"
    "       qvx printer show NAME\n"
    "       qvx printer remove NAME\n"
    "       qvx printer properties NAME [--open]\n"
    "URI is file:PATH, socket://HOST[:PORT] (port 9100 unless given) or cups:QUEUE; without --port,\n"
    "jobs go to a file named after the printer below the state folder's output folder.";

// The plug-ins live in the lib folder beside the program's bin folder.
std::filesystem::path ModuleFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw Failure("cannot find the program's own folder: " + ec.message());
  return program.parent_path().parent_path() / "lib";
}

int Add(Args args) {
  if (args.empty()) throw UsageError("add needs a printer name");
  const std::string name = args[0];
  std::optional<std::string> ppd, port;
  for (size_t i = 1; i < args.size(); ++i) {
    if ((args[i] == "--ppd" || args[i] == "--port") && i + 1 < args.size()) {
      (args[i] == "--ppd" ? ppd : port) = args[i + 1];
      ++i;
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'");
    }
  }
  if (!ppd) throw UsageError("add needs --ppd FILE");

  HANDLE existing = nullptr;
  std::u16string wideName = FromUtf8(name);
  if (OpenPrinterW(wideName.data(), &existing, nullptr)) {
    ClosePrinter(existing);
    throw Failure("a printer named '" + name + "' exists already");
  }
  const std::u16string given = port ? FromUtf8(*port) : QvxDefaultPrinterPort(wideName);
  std::u16string portText;
  std::string reason;
  if (!QvxNormalizePort(given, &portText, &reason)) throw Failure("port '" + ToUtf8(given) + "': " + reason);

  const QvxDriverPackage package = QvxInstallDriverPackage(*ppd, ModuleFolder());
  if (!package.installed) throw Failure(package.error);
  if (package.alreadyInstalled)
    std::printf("driver '%s' is installed already: using it as it is\n", ToUtf8(package.driverName).c_str());
  else
    std::printf("installed driver '%s'\n", ToUtf8(package.driverName).c_str());

  std::u16string driver = package.driverName;
  PRINTER_INFO_2W info{};
  info.pPrinterName = wideName.data();
  info.pDriverName = driver.data();
  info.pPortName = portText.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) throw Failure("printer '" + name + "': " + SpoolerError(GetLastError()));
  ClosePrinter(printer);
  std::printf("added printer '%s' on port %s\n", name.c_str(), ToUtf8(portText).c_str());
  // The default port is a file port, "file:PATH".
  if (!port) std::printf("no --port given: each job replaces the file %s\n", ToUtf8(portText).substr(5).c_str());
  return 0;
}

int List(Args args) {
  if (!args.empty()) throw UsageError("list takes no arguments");
  const PrinterList printers;
  for (DWORD i = 0; i < printers.count; ++i)
    std::printf("%s\tdriver: %s\tport: %s\n", Text(printers[i].pPrinterName).c_str(), Text(printers[i].pDriverName).c_str(),
                Text(printers[i].pPortName).c_str());
  return 0;
}

int Show(Args args) {
  if (args.size() != 1) throw UsageError("show needs one printer name");
  const Printer printer(args[0]);
  const SpoolerAnswer settings("printer '" + args[0] + "'", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(printer.handle(), 2, buffer, size, needed);
  });
  const SpoolerAnswer driver("the driver of printer '" + args[0] + "'", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer.handle(), nullptr, 3, buffer, size, needed);
  });
  const auto* info = settings.as<PRINTER_INFO_2W>();
  const auto* files = driver.as<DRIVER_INFO_3W>();
  std::printf("name: %s\n", Text(info->pPrinterName).c_str());
  std::printf("driver: %s\n", Text(info->pDriverName).c_str());
  std::printf("port: %s\n", Text(info->pPortName).c_str());
  std::printf("print-processor: %s\n", Text(info->pPrintProcessor).c_str());
  std::printf("datatype: %s\n", Text(info->pDatatype).c_str());
  std::printf("unfinished-jobs: %u\n", info->cJobs);
  std::printf("data-file: %s\n", Text(files->pDataFile).c_str());
  std::printf("config-file: %s\n", Text(files->pConfigFile).c_str());
  std::printf("driver-path: %s\n", Text(files->pDriverPath).c_str());
  for (LPCWSTR file = files->pDependentFiles; file != nullptr && *file != u'\0';
       file += std::u16string_view(file).size() + 1)
    std::printf("dependent-file: %s\n", Text(file).c_str());
  std::printf("help-file: %s\n", Text(files->pHelpFile).c_str());
  return 0;
}

int Remove(Args args) {
  if (args.size() != 1) throw UsageError("remove needs one printer name");
  const Printer printer(args[0]);
  DWORD unsent = 0;
  {
    DWORD count = 0;
    const SpoolerAnswer jobs("the jobs of printer '" + args[0] + "'", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
      return EnumJobsW(printer.handle(), 0, ~DWORD(0), 1, buffer, size, needed, &count);
    });
    for (DWORD i = 0; i < count; ++i) unsent += (jobs.as<JOB_INFO_1W>()[i].Status & JOB_STATUS_ERROR) ? 1 : 0;
  }
  if (!DeletePrinter(printer.handle())) throw Failure("printer '" + args[0] + "': " + SpoolerError(GetLastError()));
  std::printf("removed printer '%s'\n", args[0].c_str());
  if (unsent > 0) std::printf("dropped %u job(s) its port had failed to take\n", unsent);
  return 0;
}

// The printer's device sheet, shown as the printing preferences are (qvx preferences).
int Properties(Args args) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--open"))
    throw UsageError("properties needs one printer name and takes only --open");
  const Printer printer(args[0]);
  const DisplaySession display("printer properties", args.size() == 2);
  if (!PrinterProperties(nullptr, printer.handle()))
    throw Failure("cannot show the properties of '" + args[0] + "': " + SpoolerError(GetLastError()));
  return 0;
}

int Run(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  if (args[0] == "properties") return Properties(args.subspan(1));
  const std::string& verb = args[0];
  if (verb == "add") return Add(args.subspan(1));
  if (verb == "list") return List(args.subspan(1));
  if (verb == "show") return Show(args.subspan(1));
  if (verb == "remove") return Remove(args.subspan(1));
  throw UsageError("unknown subcommand '" + verb + "'");
}

const CommandRegistration registration({"printer", "install, list, show and remove printers", kUsage, Run});

}  // namespace

}  // namespace qvx
