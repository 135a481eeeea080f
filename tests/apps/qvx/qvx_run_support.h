// Runs the built qvx program with a fresh state root of its own, as a user would.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvx::test {

struct RunResult {
  int status;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// A temporary directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A program running with args and these environment variables set; killed at the end of its
// life unless waited for.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  pid_t pid() const { return pid_; }
  RunResult Wait();

 private:
  std::unique_ptr<TempDir> capture_;
  pid_t pid_ = 0;
};

// qvx running with QVX_ROOT set to root and the environment's additions.
class RunningQvx : public RunningProgram {
 public:
  RunningQvx(const std::filesystem::path& root, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
};

// Runs qvx with args, QVX_ROOT set to root, and returns its exit status and output.
RunResult RunQvx(const std::filesystem::path& root, const std::vector<std::string>& args);

// Runs program (a path) with args and these environment variables set, and returns its exit
// status and output.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& environment);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace qvx::test
