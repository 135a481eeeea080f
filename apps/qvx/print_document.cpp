#include "print_document.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

#include "command.h"

extern char** environ;

namespace qvx {
namespace {

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

std::string Magic(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path.string() + ": cannot read the document: " + std::strerror(errno));
  char head[8] = {};
  in.read(head, sizeof head);
  return std::string(head, static_cast<size_t>(in.gcount()));
}

// pdftops, by the absolute path the build found it at, run without a shell: a CUPS filter runs
// with CUPS' filter folder first on the PATH, where another program is also called pdftops.
// pdftops shrinks larger pages onto the paper and centres smaller ones.
std::filesystem::path ConvertPdf(const std::filesystem::path& pdf, const std::filesystem::path& workDir, int index,
                                 PaperSize paper) {
  const std::filesystem::path out = workDir / ("document" + std::to_string(index) + ".ps");
  // Absolute, so that a file name beginning with '-' is never taken for an option.
  std::string program = "pdftops", input = std::filesystem::absolute(pdf).string(),
              output = std::filesystem::absolute(out).string(), widthOption = "-paperw",
              width = std::to_string(std::lround(paper.width)), heightOption = "-paperh",
              height = std::to_string(std::lround(paper.height));
  char* argv[] = {program.data(), widthOption.data(), width.data(), heightOption.data(), height.data(),
                  input.data(), output.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, QVX_PDFTOPS, nullptr, nullptr, argv, environ) != 0)
    throw Failure(pdf.string() + ": cannot convert the PDF document: " QVX_PDFTOPS " is not available");
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure(pdf.string() + ": cannot convert the PDF document (pdftops failed)");
  return out;
}

// Splits a DSC document by its comments. Comments inside embedded documents do not count.
void Scan(PostScriptDocument& document) {
  std::ifstream in(document.file, std::ios::binary);
  if (!in) throw Failure(document.file.string() + ": cannot read the document");
  enum class Part { Header, Prolog, Setup, Pages, Trailer } part = Part::Header;
  int embedded = 0;
  std::uint64_t at = 0;
  std::string line;
  ByteRange* open = nullptr;  // the range the current line belongs to
  const auto close = [&](std::uint64_t end) {
    if (open != nullptr) open->size = end - open->offset;
    open = nullptr;
  };
  bool sawStructure = false;
  while (std::getline(in, line)) {
    const std::uint64_t start = at;
    at += line.size() + (in.eof() ? 0 : 1);
    std::string_view text(line);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (StartsWith(text, "%%BeginDocument")) ++embedded;
    if (StartsWith(text, "%%EndDocument") && embedded > 0) --embedded;
    if (embedded > 0 || !StartsWith(text, "%%")) continue;
    if (part == Part::Header && (StartsWith(text, "%%EndComments") || StartsWith(text, "%%BeginProlog"))) {
      part = Part::Prolog;
      document.prolog.offset = StartsWith(text, "%%EndComments") ? at : start;
      open = &document.prolog;
      sawStructure = true;
    } else if (StartsWith(text, "%%BeginSetup") && part <= Part::Prolog) {
      close(start);
      part = Part::Setup;
      document.setup.offset = at;
      open = &document.setup;
    } else if (StartsWith(text, "%%EndSetup") && part == Part::Setup) {
      close(start);
    } else if (StartsWith(text, "%%Page:") && part != Part::Trailer) {
      close(start);
      if (part == Part::Header) document.prolog = {0, start};
      part = Part::Pages;
      document.pages.push_back({at, 0});
      open = &document.pages.back();
      sawStructure = true;
    } else if ((StartsWith(text, "%%Trailer") || StartsWith(text, "%%EOF")) && part != Part::Header) {
      close(start);
      part = Part::Trailer;
    }
  }
  close(at);
  // Without page comments the whole body is one page.
  if (!sawStructure || document.pages.empty()) {
    const std::uint64_t begin = document.prolog.offset;
    document.prolog = {};
    document.setup = {};
    document.pages = {{begin, at - begin}};
  }
}

}  // namespace

PostScriptDocument OpenDocument(const std::filesystem::path& path, const std::filesystem::path& workDir,
                                PaperSize paper) {
  static int converted = 0;
  const std::string magic = Magic(path);
  PostScriptDocument document;
  if (StartsWith(magic, "%!PS")) {
    document.file = path;
  } else if (StartsWith(magic, "%PDF-")) {
    document.file = ConvertPdf(path, workDir, ++converted, paper);
  } else {
    throw Failure(path.string() + ": not a PostScript or PDF document");
  }
  Scan(document);
  return document;
}

}  // namespace qvx
