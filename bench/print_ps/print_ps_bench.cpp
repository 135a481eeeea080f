// Prints generated DSC documents of 50 and 500 pages with qvx print into a file and, in the same
// run, copies the 500-page document with cat; prints the times, their ratio and each child's peak
// memory (getrusage). The job stream is written block by block, so the peak must not grow with the
// page count.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double seconds;
  long peakKiB;
};

Run Spawn(std::vector<std::string> args, const std::string& stdoutFile = "") {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stdoutFile.empty()) posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "print_ps_bench: cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&actions);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "print_ps_bench: %s failed\n", args[0].c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

void WriteDocument(const std::filesystem::path& file, int pages) {
  std::ofstream out(file, std::ios::binary);
  out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n%%BeginProlog\n"
      << "/L { moveto show } bind def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n";
  for (int page = 1; page <= pages; ++page) {
    out << "%%Page: " << page << " " << page << "\n/Times-Roman findfont 11 scalefont setfont\n";
    for (int line = 0; line < 50; ++line)
      out << "(Line " << line << " of page " << page << ": the quick brown fox jumps over the lazy dog) 72 "
          << 740 - line * 13 << " L\n";
    out << "showpage\n";
  }
  out << "%%Trailer\n%%EOF\n";
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("qvx-print-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("QVX_ROOT", (dir / "root").c_str(), 1);
  Spawn({QVX_BINARY, "printer", "add", "Bench", "--ppd", QVX_DEMO_PPD, "--port", "file:" + (dir / "port").string()},
        "/dev/null");

  const auto small = dir / "50.ps", large = dir / "500.ps";
  WriteDocument(small, 50);
  WriteDocument(large, 500);
  const Run print50 = Spawn({QVX_BINARY, "print", "-P", "Bench", "-o", (dir / "50.prn").string(), small.string()});
  const Run print500 = Spawn({QVX_BINARY, "print", "-P", "Bench", "-o", (dir / "500.prn").string(), large.string()});
  const Run copy = Spawn({"cat", large.string()}, (dir / "copy.ps").string());

  std::printf("document: 500 pages, %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(large)));
  std::printf("qvx print 500 pages: %.3f s, peak %ld KiB\n", print500.seconds, print500.peakKiB);
  std::printf("qvx print  50 pages: %.3f s, peak %ld KiB\n", print50.seconds, print50.peakKiB);
  std::printf("cat       500 pages: %.3f s, peak %ld KiB\n", copy.seconds, copy.peakKiB);
  std::printf("ratio print/cat: %.1f\n", print500.seconds / copy.seconds);
  std::printf("peak memory 500/50 pages: %.2f\n", static_cast<double>(print500.peakKiB) / print50.peakKiB);
  std::filesystem::remove_all(dir);
  return 0;
}
