/*
 * Times child processes and condenses their runs into figures that can be compared. Compare and
 * RunOnce both go through Run, which spawns one command, waits for it and takes its processor time
 * and peak memory from the kernel's accounting. Compare keeps one list of samples per command and
 * reduces it to minimum, medians and peak, which the ReportRatio functions set against a goal. A
 * command that cannot start or fails ends the whole bench, so the figures come from successful
 * runs only.
 */
#include "process_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace bench {

namespace {

struct Sample {
  double seconds;
  double cpuSeconds;
  long peakKiB;
};

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// Takes its own copy to sort, leaving the caller's order alone. The list must not be empty; with
// an even count the upper middle value is returned, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<std::string> Environment(const Command& command) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Inherited entries that the command overrides are dropped, not just followed by the new ones,
    // so the child does not get the same name twice.
    const bool replaced = std::any_of(command.env.begin(), command.env.end(), [&](const auto& e) { return e.first == name; });
    if (!replaced) entries.push_back(text);
  }
  for (const auto& [name, value] : command.env) entries.push_back(name + "=" + value);
  return entries;
}

Sample Run(const Command& command) {
  // These strings own the characters that argv and envp point into, so they must stay unchanged
  // and alive until the spawn call returns.
  std::vector<std::string> args = command.argv, env = Environment(command);
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn, so the wall time includes process creation and program
  // loading.
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, which is why strerror gets spawned and not
  // errno.
  if (spawned != 0) {
    std::fprintf(stderr, "bench: cannot run %s: %s\n", argv[0], std::strerror(spawned));
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Death by a signal counts as a failure just like a nonzero exit status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench: %s failed\n", command.label.c_str());
    std::exit(1);
  }
  return {seconds, Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace

void RunOnce(const Command& command) { Run(command); }

std::vector<Figures> Compare(const std::vector<Command>& commands, int rounds) {
  // The warm-up samples are discarded. rounds must be at least 1, since the minimum and medians
  // below need a sample.
  for (const Command& command : commands) Run(command);
  std::vector<std::vector<Sample>> samples(commands.size());
  for (int round = 0; round < rounds; ++round)
    for (size_t i = 0; i < commands.size(); ++i) samples[i].push_back(Run(commands[i]));
  std::vector<Figures> figures;
  for (size_t i = 0; i < commands.size(); ++i) {
    std::vector<double> times, cpu;
    Figures f;
    for (const Sample& s : samples[i]) {
      times.push_back(s.seconds);
      cpu.push_back(s.cpuSeconds);
      f.peakKiB = std::max(f.peakKiB, s.peakKiB);
    }
    f.minSeconds = *std::min_element(times.begin(), times.end());
    f.medianSeconds = Median(times);
    f.medianCpuSeconds = Median(cpu);
    std::printf("  %-40s min %8.2f ms  median %8.2f ms  cpu %8.2f ms  peak %7ld KiB\n", commands[i].label.c_str(),
                f.minSeconds * 1e3, f.medianSeconds * 1e3, f.medianCpuSeconds * 1e3, f.peakKiB);
    figures.push_back(f);
  }
  return figures;
}

// Only the wall-time ratio decides the result: medians of 30 ms and 20 ms give 1.50, which meets a
// goal of 2.0. A ratio equal to the goal also passes.
bool ReportRatio(const std::string& what, const Figures& a, const Figures& b, double goal) {
  const double ratio = a.medianSeconds / b.medianSeconds;
  const bool met = ratio <= goal;
  std::printf("  %-44s %6.2f  (goal at most %.2f): %-7s  cpu %.2f\n", what.c_str(), ratio, goal, met ? "met" : "NOT met",
              a.medianCpuSeconds / b.medianCpuSeconds);
  return met;
}

bool ReportRatio(const std::string& what, double ratio, double goal) {
  const bool met = ratio <= goal;
  std::printf("  %-44s %6.2f  (goal at most %.2f): %s\n", what.c_str(), ratio, goal, met ? "met" : "NOT met");
  return met;
}

std::optional<std::string> FindPeer(const std::string& program, const std::string& package) {
  if (program.find('/') != std::string::npos) {
    if (access(program.c_str(), X_OK) == 0) return program;
  } else if (const char* path = getenv("PATH")) {
    std::string list = path;
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(':', start), list.size());
      const std::string candidate = list.substr(start, end - start) + "/" + program;
      // Empty PATH entries are skipped. For "/usr/bin:/bin" start moves from 0 to 9 and then to
      // 14, past the length of 13, which ends the loop.
      if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  std::printf("  skipped: %s is not installed (Debian package %s; scripts/bootstrap installs it)\n", program.c_str(),
              package.c_str());
  return std::nullopt;
}

ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/" + name + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "bench: cannot create a temporary folder: %s\n", std::strerror(errno));
    std::exit(1);
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The overload taking an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
