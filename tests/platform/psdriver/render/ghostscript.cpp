/*
 * Runs the gs program on a job file as a child process, waits for it and judges the run by its
 * exit status and captured output. Without a PNG pattern the pages are counted from the bounding
 * boxes reported; with one, from the image files found.
 */
#include "ghostscript.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

bool GhostscriptAvailable() { return access("/usr/bin/gs", X_OK) == 0; }

GhostscriptResult RunGhostscript(const std::filesystem::path& job, const std::string& pngPattern) {
  const std::filesystem::path log = job.string() + ".gs.txt";
  // The bbox device reports one bounding box per page shown.
  std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  if (pngPattern.empty()) {
    args.push_back("-sDEVICE=bbox");
  } else {
    args.insert(args.end(), {"-sDEVICE=png16m", "-r36", "-sOutputFile=" + pngPattern});
  }
  args.push_back(job.string());
  // argv points into the strings of args, so args must stay unchanged from here until the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The bbox device reports on stderr, so that must join stdout, after stdout is opened on the
  // log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  GhostscriptResult result;
  const int spawned = posix_spawn(&child, "/usr/bin/gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  std::istringstream lines(result.output);
  std::string line;
  // The prefix leaves out the %%HiResBoundingBox lines, which would count pages twice.
  while (std::getline(lines, line))
    if (line.rfind("%%BoundingBox:", 0) == 0) ++result.pages;
  if (!pngPattern.empty()) {
    for (int page = 1;; ++page) {
      char name[4096];
      std::snprintf(name, sizeof name, pngPattern.c_str(), page);
      if (!std::filesystem::exists(name)) break;
      result.pages = page;
    }
  }
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.output.find("Error") == std::string::npos;
  return result;
}
