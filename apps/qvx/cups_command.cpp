// qvx cups: a CUPS queue that prints through the driver. `ppd` writes the queue's printer
// description, `add` creates the queue on the CUPS server that libcups' settings name
// (CUPS_SERVER, client.conf) and `remove` deletes it. Everything goes through libcups, no shell.
#include <cups/cups.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "command.h"
#include "cups_description.h"
#include "printer_handle.h"
#include "queue_options.h"
#include "watermark_library.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx cups ppd -P PRINTER\n"
    "       qvx cups add QUEUE -P PRINTER --device URI [--shared]\n"
    "       qvx cups remove QUEUE\n"
    "The queue lives on the CUPS server that CUPS_SERVER (or CUPS' client.conf) names. Run as root on\n"
    "the server, add also installs the queue's filter in CUPS' filter folder. --shared offers the\n"
    "queue to other machines (CUPS shares it once the server shares printers: cupsctl --share-printers).";

// The programs the filter runs, copied below CUPS' program folder with the modules beside them.
constexpr const char* kRuntimePrograms[] = {"qvx", "qvx-cups-filter"};

// Used by both ppd and add, so a description printed by the one has the same options as a queue
// made by the other.
std::string Description(const std::string& printerName) {
  Printer printer(printerName);
  std::vector<QueueWatermark> watermarks;
  for (const std::string& name : WatermarkNames(printer)) watermarks.push_back({name, WatermarkFields(printer, name)});
  return MakeQueueDescription(printer.DescriptionFile(), watermarks);
}

// Serves -P and --device alike: returns the argument after the option and leaves *i on it, so the
// caller's ++i moves past both. With {"-P", "Office"} and *i at 0 it returns "Office" and leaves
// 1. *i must be below args.size().
std::string PrinterOption(Args args, size_t* i) {
  if (*i + 1 == args.size()) throw UsageError(args[*i] + " needs a value");
  return args[++*i];
}

// CUPS' program folder (its filter folder is below it) as libcups' settings name it.
std::filesystem::path ServerBin() {
  // An empty CUPS_SERVERBIN counts as unset; without that test the folder would be the empty path
  // and the filter would be looked for relative to the current directory.
  const char* serverBin = std::getenv("CUPS_SERVERBIN");
  return serverBin != nullptr && *serverBin != 0 ? serverBin : QVX_CUPS_SERVERBIN;
}

int Ppd(Args args) {
  std::optional<std::string> printer;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "-P") throw UsageError("unexpected argument '" + args[i] + "'");
    printer = PrinterOption(args, &i);
  }
  if (!printer) throw UsageError("ppd needs -P PRINTER");
  const std::string description = Description(*printer);
  if (std::fwrite(description.data(), 1, description.size(), stdout) != description.size() || std::fflush(stdout) != 0)
    throw Failure("cannot write the printer description");
  return 0;
}

// CUPS takes queue names of up to 127 printable characters without '/', '#', '\\' or quotes; the
// name becomes part of the queue's address.
void CheckQueueName(const std::string& name) {
  bool plain = !name.empty() && name.size() <= 127;
  // Checked byte by byte as unsigned char: bytes from 0x80 up, as in UTF-8 letters, fail c < 0x7F,
  // and a space fails c > ' '. "Office_2" passes, "My Printer" does not.
  for (unsigned char c : name)
    plain = plain && c > ' ' && c < 0x7F && c != '/' && c != '#' && c != '\\' && c != '\'' && c != '"';
  if (!plain)
    throw UsageError("'" + name +
                     "' is not a queue name: use up to 127 letters, digits and punctuation other than / # \\ ' \"");
}

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};

class Server {
 public:
  Server() : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr)) {
    if (!http_)
      throw Failure(std::string("cannot reach the CUPS server ") + cupsServer() + ": " + cupsLastErrorString());
  }

  // A request about one queue, answered; Failure with CUPS' reason when it is refused.
  void Send(ipp_op_t operation, const std::string& queue, const std::function<void(ipp_t*)>& fill,
            const char* file = nullptr) {
    ipp_t* request = ippNewRequest(operation);
    char uri[HTTP_MAX_URI];
    // The printer-uri names the queue within the server, hence localhost even when the connection
    // goes to another host. HTTP_URI_CODING_ALL percent-encodes characters of the name that have a
    // meaning in an address, such as '%'.
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                    ("/printers/" + queue).c_str());
    // IPP wants the operation attributes ahead of the printer's, so these two go in before fill
    // adds its own.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (fill) fill(request);
    // Either call consumes the request and returns the answer, null on failure, which ippDelete
    // accepts. The answer's content is not needed: the outcome is read from cupsLastError().
    ippDelete(file != nullptr ? cupsDoFileRequest(http_.get(), request, "/admin/", file)
                              : cupsDoRequest(http_.get(), request, "/admin/"));
    // The statuses for success end at IPP_STATUS_OK_CONFLICTING, so an answer that says some
    // attributes were ignored or substituted still counts as done.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
      throw Failure("the CUPS server " + std::string(cupsServer()) + " refused: " + cupsLastErrorString());
  }

 private:
  std::unique_ptr<http_t, HttpCloser> http_;
};

// A private file for the description, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& contents) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qvx-queue-XXXXXX.ppd";
    // mkstemps replaces the six X's inside path_ and creates the file for its owner only; 4 is the
    // length of ".ppd", which stays at the end. path_ holds the real name from here on.
    const int fd = mkstemps(path_.data(), 4);
    if (fd < 0) throw Failure("cannot create a temporary file for the printer description");
    const bool written = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    close(fd);
    if (!written) throw Failure("cannot write the printer description to " + path_);
  }
  ~TempFile() { unlink(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The copy is made beside its target and then renamed over it. Renaming within one folder is
// atomic, so CUPS finds either the old file or the new one, and a program that is running can be
// replaced. Each step runs only if those before it succeeded, so ec keeps the first error.
void Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  const std::filesystem::path part = to.string() + ".new";
  std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::permissions(part, std::filesystem::perms(0755), ec);
  if (!ec) std::filesystem::rename(part, to, ec);
  if (ec) throw Failure("cannot install " + to.string() + ": " + ec.message());
}

// CUPS runs filters as its own unprivileged user, which may not reach the build's folder: the
// filter, the program it runs and the platform's and driver's modules are copied below CUPS'
// program folder, and the filter folder gets a link to the filter. Running add again after a
// rebuild replaces them.
void InstallFilter() {
  const std::filesystem::path serverBin = ServerBin();
  const std::filesystem::path runtime = serverBin / "qvx";
  std::error_code ec;
  // The modules are looked for in the lib folder beside the program's own: /opt/x/bin/qvx gives
  // /opt/x/bin for the programs and /opt/x/lib for the modules.
  const std::filesystem::path programs = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) throw Failure("cannot find the program's own folder: " + ec.message());
  std::filesystem::create_directories(runtime / "bin", ec);
  std::filesystem::create_directories(runtime / "lib", ec);
  for (const char* program : kRuntimePrograms) Copy(programs / program, runtime / "bin" / program);
  // A lib folder that cannot be opened yields an empty loop with ec set, which the test after the
  // loop reports.
  for (const auto& module : std::filesystem::directory_iterator(programs.parent_path() / "lib", ec))
    if (module.path().extension() == ".so") Copy(module.path(), runtime / "lib" / module.path().filename());
  if (ec) throw Failure("cannot read the driver's modules: " + ec.message());
  const std::filesystem::path link = serverBin / "filter" / cups::kFilterName;
  // create_symlink fails on an existing name, so the old link goes first. remove does not treat a
  // missing link as an error, as on the first install.
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(runtime / "bin" / "qvx-cups-filter", link, ec);
  if (ec) throw Failure("cannot install the filter as " + link.string() + ": " + ec.message());
  std::printf("installed the queue's filter as %s\n", link.c_str());
}

int Add(Args args) {
  if (args.empty()) throw UsageError("add needs a queue name");
  const std::string queue = args[0];
  CheckQueueName(queue);
  std::optional<std::string> printer, device;
  bool shared = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--shared") {
      shared = true;
    } else if (args[i] == "-P") {
      printer = PrinterOption(args, &i);
    } else if (args[i] == "--device") {
      device = PrinterOption(args, &i);
    } else {
      throw UsageError("unexpected argument '" + args[i] + "'");
    }
  }
  if (!printer || !device) throw UsageError("add needs -P PRINTER and --device URI");
  // The description is made before anything is installed or sent, so a printer that cannot be
  // described changes nothing. The object must live until Send has returned, since its destructor
  // deletes the file being uploaded.
  const TempFile description(Description(*printer));
  if (geteuid() == 0) {
    InstallFilter();
  } else if (!std::filesystem::exists(ServerBin() / "filter" / cups::kFilterName)) {
    std::printf(
        "note: the queue's filter is not in CUPS' filter folder here; run 'qvx cups add' as root on the "
        "CUPS server once to install it\n");
  }
  Server server;
  // This operation creates the queue or, when one of that name exists, modifies it, so add can be
  // repeated. The idle state and accepting-jobs are set explicitly because CUPS creates a queue
  // stopped and rejecting jobs.
  server.Send(
      IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue,
      [&](ipp_t* request) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device->c_str());
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, printer->c_str());
        ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-shared", shared ? 1 : 0);
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
      },
      description.path());
  std::printf("added %squeue '%s' on %s for printer '%s', device %s\n", shared ? "shared " : "", queue.c_str(),
              cupsServer(), printer->c_str(), device->c_str());
  return 0;
}

int Remove(Args args) {
  if (args.size() != 1) throw UsageError("remove needs one queue name");
  CheckQueueName(args[0]);
  Server server;
  // No fill and no file: the request carries just the queue's address and the user.
  server.Send(IPP_OP_CUPS_DELETE_PRINTER, args[0], nullptr);
  std::printf("removed queue '%s' from %s\n", args[0].c_str(), cupsServer());
  return 0;
}

int Run(Args args) {
  if (args.empty()) throw UsageError("missing subcommand");
  if (args[0] == "ppd") return Ppd(args.subspan(1));
  if (args[0] == "add") return Add(args.subspan(1));
  if (args[0] == "remove") return Remove(args.subspan(1));
  throw UsageError("unknown subcommand '" + args[0] + "'");
}

const CommandRegistration kRegistration({"cups", "a CUPS queue that prints through the driver", kUsage, Run});

}  // namespace

}  // namespace qvx
