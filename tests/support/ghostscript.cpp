/*
 * Runs the gs program as a child process and judges the job from its exit status and captured
 * text. Ghostscript builds the command line and hands it to Spawn, which sends both output streams
 * to a log file named after the input; the log is read back and removed before the result returns.
 * RunGhostscript builds on that and adds a page count, taken from the bbox device's text or from
 * the rendered files.
 */
#include "ghostscript.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Runs gs with the arguments, its output (both streams) into `log`; the exit status, -1 when it
// did not run.
int Spawn(std::vector<std::string> args, const std::filesystem::path& log) {
  args.insert(args.begin(), "gs");
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the child is
  // started.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Comes after the open of descriptor 1, so that stderr joins the log rather than the parent's
  // stdout.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and gives -1, just as a failed start does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool GhostscriptAvailable() {
  // The probe runs once per process and its answer is kept; the pid in the log's name keeps test
  // programs running side by side apart.
  static const bool available = [] {
    const std::filesystem::path log = std::filesystem::temp_directory_path() / ("qvx-gs-" + std::to_string(getpid()));
    const bool ran = Spawn({"--version"}, log) == 0;
    std::filesystem::remove(log);
    return ran;
  }();
  return available;
}

GhostscriptResult Ghostscript(const std::vector<std::string>& options, const std::filesystem::path& input) {
  const std::filesystem::path log = input.string() + ".gs.txt";
  std::vector<std::string> args = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(input.string());
  const int status = Spawn(args, log);
  GhostscriptResult result;
  result.output = ReadText(log);
  std::filesystem::remove(log);
  // Exit status 0 alone is not enough: the word "Error" anywhere in the output also fails the job.
  result.ok = status == 0 && result.output.find("Error") == std::string::npos;
  return result;
}

GhostscriptResult RunGhostscript(const std::filesystem::path& job, const std::string& pngPattern) {
  // The bbox device reports one bounding box per page shown.
  GhostscriptResult result = Ghostscript(
      pngPattern.empty() ? std::vector<std::string>{"-sDEVICE=bbox"}
                         : std::vector<std::string>{"-sDEVICE=png16m", "-r36", "-sOutputFile=" + pngPattern},
      job);
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("%%BoundingBox:", 0) == 0) ++result.pages;
  if (!pngPattern.empty()) {
    // Counts rendered files up to the first missing number: with pages 1 and 2 on disk and no 3,
    // pages is 2. The pattern must hold one int conversion such as %d, because the name has to
    // change with page for the loop to end.
    for (int page = 1;; ++page) {
      char name[4096];
      std::snprintf(name, sizeof name, pngPattern.c_str(), page);
      if (!std::filesystem::exists(name)) break;
      result.pages = page;
    }
  }
  return result;
}
