// A small harness for timing whole programs: each command runs once to warm up, then the commands
// run in turn, round after round (A B C A B C ...), so that a drift in the machine's speed reaches
// every side alike. Each side reports its fastest and median wall time and its largest peak
// memory, and its median processor time; comparisons are ratios of medians, printed with their goal.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Command {
  std::string label;
  std::vector<std::string> argv;  // argv[0] is a path or a name on the PATH
  std::string output = "/dev/null";  // what the command writes to its standard output
  std::vector<std::pair<std::string, std::string>> env;  // set on top of the bench's environment
};

struct Figures {
  double minSeconds = 0;
  double medianSeconds = 0;
  double medianCpuSeconds = 0;  // user and system time: what a busy machine disturbs least
  long peakKiB = 0;  // the largest of the runs
};

// Runs `command` once and exits the bench with a message when it fails.
void RunOnce(const Command& command);

// One warm-up run of each command, then `rounds` rounds of all of them in turn; the figures of
// each, in the order given. Prints one line per command.
std::vector<Figures> Compare(const std::vector<Command>& commands, int rounds);

// Prints "what: ratio (goal at most GOAL): met" or "... NOT met" for the ratio of median wall
// times, with the ratio of median processor times beside it; returns whether it was met.
bool ReportRatio(const std::string& what, const Figures& a, const Figures& b, double goal);
// The same for a ratio of another figure (peak memory).
bool ReportRatio(const std::string& what, double ratio, double goal);

// The program's path when it is installed (a path, or a name found on the PATH); otherwise prints
// that the comparisons with it are skipped, and why.
std::optional<std::string> FindPeer(const std::string& program, const std::string& package);

// A fresh folder below the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace bench
