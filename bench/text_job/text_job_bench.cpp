// Prints a generated 1,000-page text document with qvx print into a file twice in one run: plain,
// and with the stored dynamic watermark "Date and Time" (expanded afresh on every page). Prints
// both times, their ratio, and each job's size per page. Each run is repeated and the fastest
// kept, so a busy machine disturbs the ratio less.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kPages = 1000;
constexpr int kLinesPerPage = 60;
constexpr int kRepeats = 3;

double Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "text_job_bench: cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "text_job_bench: %s %s failed\n", args[0].c_str(), args.size() > 1 ? args[1].c_str() : "");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Exactly kLinesPerPage lines per page, short enough not to wrap, a form feed between pages.
void WriteDocument(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  for (int page = 1; page <= kPages; ++page) {
    if (page > 1) out << '\f';
    for (int line = 1; line <= kLinesPerPage; ++line)
      out << "Page " << page << ", line " << line << ": the quick brown fox jumps over the lazy dog\n";
  }
}

double Fastest(const std::vector<std::string>& args) {
  double best = 1e300;
  for (int i = 0; i < kRepeats; ++i) best = std::min(best, Spawn(args));
  return best;
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("qvx-text-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("QVX_ROOT", (dir / "root").c_str(), 1);
  Spawn({QVX_BINARY, "printer", "add", "Bench", "--ppd", QVX_DEMO_PPD, "--port", "file:" + (dir / "port").string()});
  const auto document = dir / "document.txt";
  WriteDocument(document);

  const auto plainJob = dir / "plain.prn", watermarkJob = dir / "watermark.prn";
  const double plain = Fastest({QVX_BINARY, "print", "-P", "Bench", "-o", plainJob.string(), document.string()});
  const double watermarked = Fastest({QVX_BINARY, "print", "-P", "Bench", "--watermark", "Date and Time", "-o",
                                      watermarkJob.string(), document.string()});

  const auto perPage = [](const std::filesystem::path& job) {
    return static_cast<double>(std::filesystem::file_size(job)) / kPages;
  };
  std::printf("text job, %d pages of %d lines (fastest of %d runs)\n", kPages, kLinesPerPage, kRepeats);
  std::printf("  plain:                      %7.3f s  %8.0f bytes per page\n", plain, perPage(plainJob));
  std::printf("  dynamic watermark per page: %7.3f s  %8.0f bytes per page\n", watermarked, perPage(watermarkJob));
  std::printf("  ratio watermarked / plain:  %7.3f\n", watermarked / plain);
  std::filesystem::remove_all(dir);
  return 0;
}
