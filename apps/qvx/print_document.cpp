#include "print_document.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "command.h"

extern char** environ;

namespace qvx {
namespace {

// Runs a converter by the absolute path the build found it at, without a shell (a CUPS filter runs
// with CUPS' filter folder first on the PATH, where a filter is also called pdftops); its messages
// are the document's, not ours.
void Convert(const std::filesystem::path& document, std::vector<std::string> args, const std::string& what) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw Failure(document.string() + ": cannot " + what + ": " + args[0] + " is not available");
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure(document.string() + ": cannot " + what + " (" + args[0] + " failed)");
}

std::string Points(double value) { return std::to_string(std::lround(value)); }

std::filesystem::path Output(const std::filesystem::path& workDir) {
  static int converted = 0;
  return workDir / ("document" + std::to_string(++converted) + ".ps");
}

// Each page keeps its own size; the job fits it onto the paper as it fits PostScript pages.
// Absolute names, so that a file name beginning with '-' is never taken for an option.
std::filesystem::path ConvertPdf(const std::filesystem::path& pdf, const std::filesystem::path& workDir) {
  const std::filesystem::path out = Output(workDir);
  Convert(pdf,
          {QVX_PDFTOPS, "-origpagesizes", std::filesystem::absolute(pdf).string(), std::filesystem::absolute(out).string()},
          "convert the PDF document");
  return out;
}

// The interpreter runs the whole document and writes each page it ejects as a page of its own.
std::filesystem::path Repaginate(const std::filesystem::path& ps, const std::filesystem::path& workDir, PaperSize paper) {
  const std::filesystem::path out = Output(workDir);
  Convert(ps,
          {QVX_GS, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ps2write", "-dDEVICEWIDTHPOINTS=" + Points(paper.width),
           "-dDEVICEHEIGHTPOINTS=" + Points(paper.height), "-sOutputFile=" + std::filesystem::absolute(out).string(),
           "-f", std::filesystem::absolute(ps).string()},
          "read the PostScript document");
  return out;
}

DscStructure Scan(const std::filesystem::path& file, std::uint64_t begin) {
  std::ifstream in(file, std::ios::binary);
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(file, error);
  if (!in || error) throw Failure(file.string() + ": cannot read the document");
  return ScanDsc(in, begin, size);
}

}  // namespace

Recognised RecogniseDocument(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Failure(path.string() + ": a folder, not a document");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path.string() + ": cannot read the document: " + std::strerror(errno));
  std::string head(kRecognisedBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (in.bad()) throw Failure(path.string() + ": cannot read the document");
  head.resize(static_cast<size_t>(in.gcount()));
  return Recognise(head);
}

PostScriptDocument OpenDocument(const std::filesystem::path& path, const Recognised& kind,
                                const std::filesystem::path& workDir, PaperSize paper) {
  PostScriptDocument document{path, {}};
  std::uint64_t begin = kind.bodyOffset;
  if (kind.kind == DocumentKind::Pdf) {
    document.file = ConvertPdf(path, workDir);
    begin = 0;
  }
  document.structure = Scan(document.file, begin);
  if (!document.structure.trusted) {
    document.file = Repaginate(document.file, workDir, paper);
    // A document that ejects no page leaves no output.
    if (!std::filesystem::exists(document.file)) return {document.file, {}};
    document.structure = Scan(document.file, 0);
  }
  if (!document.structure.trusted && !document.structure.pages.empty())
    throw Failure(path.string() + ": cannot find the document's pages");
  return document;
}

}  // namespace qvx
