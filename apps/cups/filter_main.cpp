// qvx-cups-filter: the CUPS filter of a queue made by `qvx cups add`. It prints a PDF, PostScript
// or text job through the driver as `qvx print` does (core driver, Jobscribe, Panelkit's document
// events), in a state root of its own that lives as long as the job, and writes the printer's job
// stream on standard output for the queue's backend.
//
// Filter conventions: argv is queue, job, user, title, copies, options[, file]; the queue's
// printer description is in $PPD; progress and failures go to standard error as "PAGE:",
// "INFO:" and "ERROR:" lines; the exit status is 0, or 1 for a failed job.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include "cups_ppd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "job_options.h"

namespace {

using qvx::cups::ChildResult;

// The printer's name in the job's own state root.
constexpr const char* kPrinter = "Queue";

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

struct JobFailed {
  std::string reason;
};

// One "ERROR:" line per line of a failure, with qvx's own prefix removed.
int Fail(const std::string& reason) {
  std::string_view rest(reason);
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    for (std::string_view prefix : {"qvx print: ", "qvx printer: "})
      if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
    if (!line.empty()) std::fprintf(stderr, "ERROR: %.*s\n", static_cast<int>(line.size()), line.data());
  }
  return 1;
}

// The job's state root below CUPS' temporary folder, removed with everything in it.
class JobRoot {
 public:
  JobRoot() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qvx-cups-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw JobFailed{"cannot create the job's folder: " + std::string(std::strerror(errno))};
    path_ = pattern;
  }
  ~JobRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The qvx program installed beside this filter.
std::string Qvx() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw JobFailed{"cannot find the filter's own folder: " + ec.message()};
  return (self.parent_path() / "qvx").string();
}

// The job runs as the person who printed it, as a renderer runs as the job's owner: the job's
// owner line, its "%%For:" and the Username watermark name them, not CUPS' own user. A name that
// cannot name a user's settings (a path) leaves the job to the filter's user.
void RunAsRequestingUser(const std::string& user) {
  if (user.empty() || user == "." || user == ".." || user.find_first_of("/\\") != std::string::npos) return;
  setenv("QVX_USER", user.c_str(), 1);
}

void Run(const std::string& qvx, const std::vector<std::string>& args, const JobRoot& root, const std::string& input) {
  const ChildResult result = qvx::cups::RunChild(qvx, args, root.path().string(), input);
  if (qvx::cups::cancelled) throw JobFailed{"the job was cancelled"};
  if (result.status != 0) throw JobFailed{result.errors.empty() ? "qvx failed" : result.errors};
}

// A document on standard input is kept in the job's folder: qvx print reads documents by name.
std::string Document(int argc, char** argv, const JobRoot& root) {
  if (argc == 7) return argv[6];
  const std::filesystem::path copy = root.path() / "document";
  std::ofstream out(copy, std::ios::binary);
  char buffer[65536];
  for (ssize_t got; (got = read(0, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw JobFailed{"cannot read the job: " + std::string(std::strerror(errno))};
    out.write(buffer, got);
  }
  out.close();
  if (!out) throw JobFailed{"cannot keep the job in " + copy.string()};
  return copy.string();
}

// Copies the finished job to standard output, one "PAGE:" line for each page it holds.
void Deliver(const std::filesystem::path& job, const std::string& copies) {
  std::ifstream in(job, std::ios::binary);
  if (!in) throw JobFailed{"the driver wrote no job"};
  int pages = 0;
  for (std::string line; std::getline(in, line);) {
    if (!in.eof()) line += '\n';
    if (line.starts_with("%%Page: ")) std::fprintf(stderr, "PAGE: %d %s\n", ++pages, copies.c_str());
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size())
      throw JobFailed{"cannot send the job on: " + std::string(std::strerror(errno))};
  }
  if (std::fflush(stdout) != 0) throw JobFailed{"cannot send the job on: " + std::string(std::strerror(errno))};
  std::fprintf(stderr, "INFO: sent %d page(s)\n", pages);
}

int Filter(int argc, char** argv) {
  const char* ppdPath = getenv("PPD");
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdPath != nullptr ? ppdOpenFile(ppdPath) : nullptr);
  if (!ppd) return Fail("the queue's printer description ($PPD) cannot be read");
  qvx::cups::PrintSettings print;
  try {
    print = qvx::cups::MapJob(ppd.get(), {argv[2], argv[3], argv[4], argv[5]});
  } catch (const qvx::cups::JobRefused& refused) {
    return Fail(refused.what());
  }
  std::string settings;
  for (const std::string& line : print.settings) settings += line + "\n";

  RunAsRequestingUser(argv[2]);
  const std::string qvx = Qvx();
  const JobRoot root;
  const std::filesystem::path job = root.path() / "job.prn";
  const std::string document = Document(argc, argv, root);
  std::fprintf(stderr, "INFO: preparing the job\n");
  Run(qvx, {qvx, "printer", "add", kPrinter, "--ppd", ppdPath, "--port", "file:" + (root.path() / "port.prn").string()},
      root, "");
  std::vector<std::string> args{qvx, "print", "-P", kPrinter, "-o", job.string(), "--settings", "/dev/fd/3"};
  args.insert(args.end(), print.arguments.begin(), print.arguments.end());
  args.push_back(document);  // absolute: never taken for an option
  Run(qvx, args, root, settings);
  Deliver(job, argv[4]);
  return 0;
}

void Cancel(int) { qvx::cups::cancelled = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "usage: %s job user title copies options [file]\n", argc > 0 ? argv[0] : "qvx-cups-filter");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = Cancel;
  sigaction(SIGTERM, &action, nullptr);
  // A backend that stops reading must not end the filter before its folder is removed.
  signal(SIGPIPE, SIG_IGN);
  setbuf(stderr, nullptr);
  try {
    return Filter(argc, argv);
  } catch (const JobFailed& failed) {
    return Fail(failed.reason);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
