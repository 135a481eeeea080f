/*
 * Runs programs as child processes for the tests and returns their exit status and both outputs.
 * Output goes to files in a temporary directory, so a child that writes a lot cannot block on a
 * full pipe before the test waits for it. RunQvx and RunProgram start and wait in one step; a
 * RunningProgram or RunningQvx leaves the child running until Wait or the destructor.
 */
#include "qvx_run_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qvx::test {

TempDir::TempDir() {
  // mkdtemp writes the final name over the XXXXXX, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "qvx-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Takes the error so that the destructor does not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::pair<std::string, std::string>>& environment)
    : capture_(std::make_unique<TempDir>()) {
  const std::string outPath = (*capture_ / "stdout").string();
  const std::string errPath = (*capture_ / "stderr").string();

  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  // argv points into these copies and name, so both must live until execv.
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and buffers copied from the test process.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    // Set after the fork, so the test's own environment stays as it was.
    for (const auto& [variable, value] : environment) ::setenv(variable.c_str(), value.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // Reaps the killed child, which would otherwise remain a zombie.
    Wait();
  }
}

// Call it once: it clears pid_, which also tells the destructor that nothing is left to kill.
RunResult RunningProgram::Wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  pid_ = 0;
  return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(*capture_ / "stdout"),
                   ReadFile(*capture_ / "stderr")};
}

std::vector<std::pair<std::string, std::string>> QvxEnvironment(const std::filesystem::path& root,
                                                                std::vector<std::pair<std::string, std::string>> more) {
  // Variables are set in order, so a QVX_ROOT in more would override this one.
  more.insert(more.begin(), {"QVX_ROOT", root.string()});
  return more;
}

RunningQvx::RunningQvx(const std::filesystem::path& root, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& environment)
    : RunningProgram(QVX_BINARY, args, QvxEnvironment(root, environment)) {}

RunResult RunQvx(const std::filesystem::path& root, const std::vector<std::string>& args) {
  return RunProgram(QVX_BINARY, args, {{"QVX_ROOT", root.string()}});
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
  return RunningProgram(program, args, environment).Wait();
}

}  // namespace qvx::test
