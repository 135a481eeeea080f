// qvx printer: installs a printer from its description (PPD), lists, shows and removes printers.
#include <qvx_platform.h>
#include <winspool.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "display_session.h"
#include "escaped_text.h"
#include "printer_handle.h"
#include "reg_data.h"
#include "spooler_cli.h"
#include "text_codes.h"

namespace qvx {

namespace {

// This text goes to the command registration at the end together with Run. It repeats the argument
// rules that each subcommand checks for itself, so a new option or verb has to be changed in both
// places.
constexpr std::string_view kUsage =
    "qvx printer add NAME --ppd FILE [--port URI]\n"
    "       qvx printer list\n"
    "       qvx printer show NAME\n"
    "       qvx printer set NAME --port URI\n"
    "       qvx printer remove NAME [--force]\n"
    "       qvx printer properties NAME [--open]\n"
    "URI is file:PATH, socket://HOST[:PORT] (port 9100 unless given) or cups:QUEUE; without --port,\n"
    "jobs go to a file named after the printer below the state folder's output folder.\n"
    "A printer whose jobs wait to be resent is not removed without --force, which drops them.";

// The plug-ins live in the lib folder beside the program's bin folder.
std::filesystem::path ModuleFolder() {
  // The path comes from the running process, so neither the working directory nor the PATH
  // matters. Two parent steps drop the program name and its folder: /opt/qvx/bin/qvx gives
  // /opt/qvx/lib.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw Failure("cannot find the program's own folder: " + ec.message());
  return program.parent_path().parent_path() / "lib";
}

// Arguments, name and port are all checked before the driver is installed, so a mistake in them
// leaves the system unchanged. From there on, a refused printer has to undo a driver installed by
// this call.
int Add(Args args) {
  if (args.empty()) throw UsageError("add needs a printer name");
  const std::string name = args[0];
  std::optional<std::string> ppd, port;
  for (size_t i = 1; i < args.size(); ++i) {
    // An option counts only when a value follows it. With NAME --ppd a.ppd --port, the last index
    // is 3 and i + 1 is 4, equal to the size, so --port is reported as unexpected. A repeated
    // option keeps its last value.
    if ((args[i] == "--ppd" || args[i] == "--port") && i + 1 < args.size()) {
      (args[i] == "--ppd" ? ppd : port) = args[i + 1];
      // Steps over the value just taken, so that it is not read as an option itself.
      ++i;
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'");
    }
  }
  if (!ppd) throw UsageError("add needs --ppd FILE");

  // The open serves only to learn whether the name is taken, so the handle is closed at once.
  HANDLE existing = nullptr;
  std::u16string wideName = FromUtf8(name);
  if (OpenPrinterW(wideName.data(), &existing, nullptr)) {
    ClosePrinter(existing);
    throw Failure("a printer named '" + name + "' exists already");
  }
  // The default port passes through the same normalisation as a given one, so portText holds the
  // normalised form in both cases.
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
  // The fields not set below stay null or zero. The three pointers borrow the buffers of wideName,
  // driver and portText, which must stay alive and unchanged until AddPrinterW returns.
  PRINTER_INFO_2W info{};
  info.pPrinterName = wideName.data();
  info.pDriverName = driver.data();
  info.pPortName = portText.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) {
    // Saved first, because removing the driver below can overwrite the thread's last error.
    const DWORD error = GetLastError();
    // A refused printer installs nothing: a driver brought in for it goes again.
    if (!package.alreadyInstalled) DeletePrinterDriverExW(nullptr, nullptr, driver.data(), DPD_DELETE_ALL_FILES, 0);
    // The refused name may itself contain control characters, so it is escaped before it goes into
    // the message.
    if (error == ERROR_INVALID_PRINTER_NAME)
      throw Failure("'" + EscapedText(name) +
                    "' cannot be a printer name: it takes 1 to 220 characters, none of them a control character, "
                    "'\\' or ','");
    throw Failure("printer '" + name + "': " + SpoolerError(error));
  }
  ClosePrinter(printer);
  std::printf("added printer '%s' on port %s\n", name.c_str(), ToUtf8(portText).c_str());
  // The default port is a file port, "file:PATH".
  if (!port) std::printf("no --port given: each job replaces the file %s\n", ToUtf8(portText).substr(5).c_str());
  return 0;
}

int List(Args args) {
  if (!args.empty()) throw UsageError("list takes no arguments");
  const PrinterList printers;
  // One line per printer with tabs between the fields. With no printers, nothing is printed and
  // the command still succeeds.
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
  // The strings in both structures lie in the buffers the spooler filled, so settings and driver
  // must outlive each use of info and files.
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
  // The names stand one after another, each ended by a null, with an empty name closing the list.
  // For a.so, b.so the pointer advances 4 + 1 = 5 characters to reach b.so, then 5 more to the
  // empty name that stops the loop. A null pointer means no files.
  for (LPCWSTR file = files->pDependentFiles; file != nullptr && *file != u'\0';
       file += std::u16string_view(file).size() + 1)
    std::printf("dependent-file: %s\n", Text(file).c_str());
  std::printf("help-file: %s\n", Text(files->pHelpFile).c_str());
  return 0;
}

// Sets the printer's port: jobs kept after a failed send go to the new port when resent.
int Set(Args args) {
  // The form is fixed: name, --port, URI, in that order.
  if (args.size() != 3 || args[1] != "--port") throw UsageError("set needs a printer name and --port URI");
  const Printer printer(args[0]);
  std::string reason;
  std::u16string port;
  if (!QvxNormalizePort(FromUtf8(args[2]), &port, &reason)) throw Failure("port '" + args[2] + "': " + reason);
  // SetPrinterW at level 2 takes the complete set of settings, so the present ones are read first
  // and only the port is replaced.
  const SpoolerAnswer settings("printer '" + args[0] + "'", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(printer.handle(), 2, buffer, size, needed);
  });
  // This copies the structure but not its strings. They still lie in the buffer of settings, which
  // must live until the last use of info.
  PRINTER_INFO_2W info = *settings.as<PRINTER_INFO_2W>();
  info.pPortName = port.data();
  if (!SetPrinterW(printer.handle(), 2, reinterpret_cast<LPBYTE>(&info), 0))
    throw Failure("printer '" + args[0] + "': " + SpoolerError(GetLastError()));
  std::printf("printer '%s' now uses port %s\n", Text(info.pPrinterName).c_str(), ToUtf8(port).c_str());
  return 0;
}

int Remove(Args args) {
  // The option is accepted only after the name; --force NAME is a usage error.
  const bool force = args.size() == 2 && args[1] == "--force";
  if (args.size() != 1 && !force) throw UsageError("remove needs one printer name, and --force at most");
  const Printer printer(args[0]);
  std::vector<std::string> waiting;  // jobs that have not reached the printer, as "ID (DOCUMENT)"
  {
    // EnumJobsW sets count while jobs is being constructed, so it is valid only after that. The
    // block ends the buffer's life before the printer is deleted, and waiting keeps its own
    // strings.
    DWORD count = 0;
    const SpoolerAnswer jobs("the jobs of printer '" + args[0] + "'", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
      // Starts at the first job and sets the largest possible limit, so the whole queue is
      // returned.
      return EnumJobsW(printer.handle(), 0, ~DWORD(0), 1, buffer, size, needed, &count);
    });
    for (DWORD i = 0; i < count; ++i) {
      const JOB_INFO_1W& job = jobs.as<JOB_INFO_1W>()[i];
      // Status is a set of flags, so the printed bit is tested alone, whatever other bits are set.
      if ((job.Status & JOB_STATUS_PRINTED) == 0)
        waiting.push_back(std::to_string(job.JobId) + " (" + Text(job.pDocument) + ")");
    }
  }
  std::string list;
  // Joined as in 3 (a.ps), 5 (b.ps). The text serves both the refusal and the report after a
  // forced removal.
  for (const std::string& job : waiting) list += (list.empty() ? "" : ", ") + job;
  if (!waiting.empty() && !force)
    throw Failure("printer '" + args[0] + "' has " + std::to_string(waiting.size()) +
                  " job(s) that did not reach it: " + list +
                  "\nresend them (qvx job resend ID, after qvx printer set NAME --port URI if the port is wrong), "
                  "remove them (qvx job remove ID), or drop them with the printer: qvx printer remove NAME --force");
  if (!DeletePrinter(printer.handle())) throw Failure("printer '" + args[0] + "': " + SpoolerError(GetLastError()));
  std::printf("removed printer '%s'\n", args[0].c_str());
  if (!waiting.empty()) std::printf("dropped %zu job(s) that had not reached it: %s\n", waiting.size(), list.c_str());
  return 0;
}

// The printer's device sheet, shown as the printing preferences are (qvx preferences).
int Properties(Args args) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--open"))
    throw UsageError("properties needs one printer name and takes only --open");
  const Printer printer(args[0]);
  // The check above leaves --open as the only possible second argument, so the count alone tells
  // whether it was given. The session stays in scope while the sheet is shown.
  const DisplaySession display("printer properties", args.size() == 2);
  if (!PrinterProperties(nullptr, printer.handle()))
    throw Failure("cannot show the properties of '" + args[0] + "': " + SpoolerError(GetLastError()));
  return 0;
}

// Each handler receives the arguments without the verb, so its args[0] is the printer name where
// it takes one.
int Run(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  if (args[0] == "properties") return Properties(args.subspan(1));
  const std::string& verb = args[0];
  if (verb == "add") return Add(args.subspan(1));
  if (verb == "list") return List(args.subspan(1));
  if (verb == "show") return Show(args.subspan(1));
  if (verb == "set") return Set(args.subspan(1));
  if (verb == "remove") return Remove(args.subspan(1));
  throw UsageError("unknown subcommand '" + verb + "'");
}

// The constructor runs during static initialisation, before main. kUsage is constexpr and
// therefore already usable at that point.
const CommandRegistration registration({"printer", "install, list, show, change and remove printers", kUsage, Run});

}  // namespace

}  // namespace qvx
