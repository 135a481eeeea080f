// qvx job: lists jobs with their outcome, sends a job whose port failed again, removes a job.
#include <qvx_platform.h>
#include <winspool.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "command.h"
#include "printer_handle.h"
#include "reg_data.h"
#include "spooler_cli.h"
#include "text_codes.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx job list [-P PRINTER]\n"
    "       qvx job resend ID\n"
    "       qvx job remove ID\n"
    "A job whose port failed keeps its bytes until it is resent or removed; so does an interrupted job\n"
    "(its qvx print was killed) whose bytes were all spooled. Printed jobs stay listed without their\n"
    "bytes, the newest 500 of them; older ones leave the list. TO is \"printer\" or the file of print -o.";

// The order of the tests decides the answer, because several bits can be set at once: a status
// with both the error and the printing bit gives "error". A status with none of the four bits,
// such as 0, counts as "spooling".
std::string StateOf(DWORD status) {
  if (status & QVX_JOB_STATUS_INTERRUPTED) return "interrupted";
  if (status & JOB_STATUS_ERROR) return "error";
  if (status & JOB_STATUS_PRINTED) return "printed";
  if (status & JOB_STATUS_PRINTING) return "printing";
  return "spooling";
}

// "printer" for a job sent to its printer, "file PATH" for one written into a file (print -o).
std::string DestinationOf(HANDLE printer, DWORD id) {
  DWORD needed = 0;
  // Called without a buffer only to learn the size, so its result is ignored. If the call cannot
  // give a size, needed stays 0 and the answer is "?".
  QvxGetJobOutputFile(printer, id, nullptr, 0, &needed);
  std::u16string file(needed, u'\0');
  if (needed == 0 || !QvxGetJobOutputFile(printer, id, file.data(), needed, &needed)) return "?";
  // The size counts the closing null, which must not stay in the string: "/tmp/a" is reported as 7
  // and cut to 6. A job without an output file leaves an empty string here, which means the
  // printer itself.
  file.resize(needed - 1);
  return file.empty() ? "printer" : "file " + ToUtf8(file);
}

// Accepts plain decimal digits that fill the whole text. "12x" stops before the end, "-1" and an
// empty text do not parse, a number too large for a DWORD comes back as an error, and 0 is refused
// as no id.
DWORD ParseJobId(const std::string& text) {
  DWORD id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id == 0)
    throw UsageError("not a job id: '" + text + "'");
  return id;
}

void ListPrinterJobs(const std::string& printerName) {
  const Printer printer(printerName);
  DWORD count = 0;
  // Asks for every job from position 0 at level 2. The strings of the records point into the
  // buffer that jobs owns, so it has to stay alive until the loop has printed them.
  const SpoolerAnswer jobs("the jobs of printer '" + printerName + "'", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return EnumJobsW(printer.handle(), 0, ~DWORD(0), 2, buffer, size, needed, &count);
  });
  for (DWORD i = 0; i < count; ++i) {
    const JOB_INFO_2W& job = jobs.as<JOB_INFO_2W>()[i];
    // The values follow the heading that List prints, column by column and separated by tabs; a
    // change to one needs the same change in the other.
    std::printf("%u\t%s\t%s\t%s\t%u\t%s\t%s\t%s\n", job.JobId, Text(job.pPrinterName).c_str(),
                Text(job.pUserName).c_str(), StateOf(job.Status).c_str(), job.Size, Text(job.pDocument).c_str(),
                DestinationOf(printer.handle(), job.JobId).c_str(), Text(job.pStatus).c_str());
  }
}

int List(Args args) {
  std::optional<std::string> only;
  if (args.size() == 2 && args[0] == "-P")
    only = args[1];
  else if (!args.empty())
    throw UsageError("list takes only -P PRINTER");
  // Printed before a printer is asked, so a list without jobs still has its heading.
  std::printf("ID\tPRINTER\tOWNER\tSTATE\tBYTES\tDOCUMENT\tTO\tERROR\n");
  if (only) {
    ListPrinterJobs(*only);
    return 0;
  }
  const PrinterList printers;
  for (DWORD i = 0; i < printers.count; ++i) ListPrinterJobs(Text(printers[i].pPrinterName));
  return 0;
}

// The name of the printer that holds the job.
std::string FindJobPrinter(DWORD id) {
  const PrinterList printers;
  for (DWORD i = 0; i < printers.count; ++i) {
    const std::string name = Text(printers[i].pPrinterName);
    const Printer printer(name);
    DWORD needed = 0;
    // Only the error code matters here: a job that exists fails for want of a buffer, which is
    // proof enough that this printer holds it. Another error means the search goes on with the
    // next printer, and the first match ends it.
    if (GetJobW(printer.handle(), id, 1, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER) return name;
  }
  throw Failure("no job " + std::to_string(id));
}

int Resend(Args args) {
  if (args.size() != 1) throw UsageError("resend needs one job id");
  const DWORD id = ParseJobId(args[0]);
  const std::string name = FindJobPrinter(id);
  const Printer printer(name);
  const BOOL sent = SetJobW(printer.handle(), id, 0, nullptr, JOB_CONTROL_RESTART);
  // The code is taken at once, since later platform calls may overwrite the last error.
  const DWORD error = sent ? ERROR_SUCCESS : GetLastError();
  // A write fault is let through: the job was tried and its port failed again, so the reason is
  // read from the job's own status below. Other errors end the command with the platform's text.
  if (!sent && error != ERROR_WRITE_FAULT) throw Failure("job " + args[0] + ": " + SpoolerError(error));
  // Read after the restart, so that both the failure text and the state printed at the end are
  // those of the new attempt.
  const SpoolerAnswer job("job " + args[0], [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetJobW(printer.handle(), id, 1, buffer, size, needed);
  });
  if (!sent) throw Failure("job " + args[0] + " failed again: " + Text(job.as<JOB_INFO_1W>()->pStatus));
  std::printf("job %u sent to printer '%s': %s\n", id, name.c_str(), StateOf(job.as<JOB_INFO_1W>()->Status).c_str());
  return 0;
}

int Remove(Args args) {
  if (args.size() != 1) throw UsageError("remove needs one job id");
  const DWORD id = ParseJobId(args[0]);
  // FindJobPrinter throws when no printer holds the id, so a handle is opened only for a printer
  // that was found.
  const Printer printer(FindJobPrinter(id));
  if (!SetJobW(printer.handle(), id, 0, nullptr, JOB_CONTROL_DELETE))
    throw Failure("job " + args[0] + ": " + SpoolerError(GetLastError()));
  std::printf("removed job %u\n", id);
  return 0;
}

// Each handler gets the arguments without the subcommand's name, so its args[0] is the first word
// after it. A UsageError thrown here or below reaches main, which adds the usage text and exits
// with 2.
int Run(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  if (args[0] == "list") return List(args.subspan(1));
  if (args[0] == "resend") return Resend(args.subspan(1));
  if (args[0] == "remove") return Remove(args.subspan(1));
  throw UsageError("unknown subcommand '" + args[0] + "'");
}

// Constructing this object is what makes the command known: it runs during static initialisation
// and adds the entry to the list that main searches.
const CommandRegistration registration({"job", "list, resend and remove print jobs", kUsage, Run});

}  // namespace

}  // namespace qvx
