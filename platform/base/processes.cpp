// Starting programs with posix_spawn (no shell), and waiting for them.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winbase.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/command_line.h"
#include "base/errno_error.h"
#include "base/file_descriptor.h"
#include "base/kernel_objects.h"
#include "base/program_directory.h"
#include "base/unicode.h"

extern char** environ;

namespace {

// A child process behind its handles. The exit status can be collected from the kernel only once,
// so Wait and ExitCode both go through Reap, which stores it for later callers.
class ProcessObject : public qvx::base::KernelObject {
 public:
  // pidfd_open is called by number and gives -1 where the kernel lacks it; Wait then falls back to
  // sleeping in short steps.
  explicit ProcessObject(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

  ~ProcessObject() override {
    if (pidfd_ >= 0) close(pidfd_);
    // A child nobody waited for is reaped in the background so it does not linger as a zombie.
    if (!exited_) std::thread([pid = pid_] { waitpid(pid, nullptr, 0); }).detach();
  }
  ProcessObject(const ProcessObject&) = delete;
  ProcessObject& operator=(const ProcessObject&) = delete;

  pid_t pid() const { return pid_; }

  DWORD Wait(DWORD milliseconds) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Reap comes before the deadline check, so a timeout of 0 is a plain test of whether the child
    // has ended, and a child that ends right at the deadline still counts as ended.
    while (!Reap()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (milliseconds != INFINITE && left.count() <= 0) return WAIT_TIMEOUT;
      const int slice = milliseconds == INFINITE ? -1 : static_cast<int>(left.count());
      if (pidfd_ >= 0) {
        pollfd ready{pidfd_, POLLIN, 0};
        // The result of poll is ignored on purpose: after an exit, a timeout or an interrupting
        // signal, the loop asks Reap again and works out the remaining time afresh.
        poll(&ready, 1, slice);
      } else {
        // Without a pidfd the exit is noticed at most about 10 ms late; a shorter remaining time
        // is slept exactly.
        std::this_thread::sleep_for(std::chrono::milliseconds(slice < 0 || slice > 10 ? 10 : slice));
      }
    }
    return WAIT_OBJECT_0;
  }

  // STILL_ACTIVE while running; the exit status, or 128 plus the signal that ended it.
  DWORD ExitCode() { return Reap() ? exitCode_ : STILL_ACTIVE; }

 private:
  // Collects the exit status without blocking and returns true once the child is gone. The lock
  // keeps two threads from both calling waitpid, where the second would find no child and
  // overwrite the real status with the failure value.
  bool Reap() {
    std::lock_guard guard(lock_);
    if (exited_) return true;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return false;
    exited_ = true;
    // The status cannot be had, for instance because the parent ignores SIGCHLD and the kernel
    // dropped it. The child counts as ended with code 0xFFFFFFFF, so waiters do not hang.
    // Otherwise exit(3) gives 3 and SIGKILL (9) gives 137.
    if (done < 0)
      exitCode_ = static_cast<DWORD>(-1);
    else
      exitCode_ = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 128u + static_cast<DWORD>(WTERMSIG(status));
    return true;
  }

  pid_t pid_;
  int pidfd_;
  std::mutex lock_;
  bool exited_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
};

// Directories usually carry the execute bit too, so access alone would accept them. The error_code
// form makes a missing path give false instead of an exception.
bool IsExecutable(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// The platform's own rundll32, for a command line that names it with or without ".exe": beside
// the running program, else in the programs folder beside the platform's library folder.
std::string PlatformRunner(const std::string& name) {
  // Only the last path component is compared, without regard to case, so "tools/RunDll32.EXE"
  // matches as well. An empty result means another program or no runner found, and ResolveProgram
  // then goes on with its usual search.
  std::string lower;
  for (char c : std::filesystem::path(name).filename().string()) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower != "rundll32" && lower != "rundll32.exe") return {};
  if (IsExecutable(qvx::base::ProgramDirectory() / "rundll32")) return (qvx::base::ProgramDirectory() / "rundll32").string();
  // dladdr tells which loaded file contains CreateProcessW, which is how the library finds its own
  // location.
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&CreateProcessW), &self) == 0 || self.dli_fname == nullptr) return {};
  // The first parent_path drops the file name and the second the library folder:
  // /opt/x/lib/libp.so leads to /opt/x/bin/rundll32.
  const std::filesystem::path beside = std::filesystem::path(self.dli_fname).parent_path().parent_path() / "bin" / "rundll32";
  return IsExecutable(beside) ? beside.string() : std::string();
}

// Names with a slash are used as they are; bare names are looked for beside the running
// program first (the platform's companion programs live there), then along PATH.
std::string ResolveProgram(const std::string& name) {
  // This comes before the slash test so that a command line giving a path to rundll32 also gets
  // the platform's own.
  if (const std::string runner = PlatformRunner(name); !runner.empty()) return runner;
  // Not checked here; CreateProcessW tests whatever comes back with IsExecutable.
  if (name.find('/') != std::string::npos) return name;
  if (IsExecutable(qvx::base::ProgramDirectory() / name)) return (qvx::base::ProgramDirectory() / name).string();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    // Empty PATH entries are skipped rather than read as the current directory, which is what a
    // shell would do.
    if (!dir.empty() && IsExecutable(std::filesystem::path(dir) / name)) return (std::filesystem::path(dir) / name).string();
    // For "/a:/b" the first round drops "/a:" and the second, finding no colon, drops the rest and
    // ends the loop.
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return {};
}

// "a=b\0c=d\0\0", wide or in the ANSI code page.
std::vector<std::string> EnvironmentBlock(LPVOID block, bool wide) {
  std::vector<std::string> entries;
  if (wide) {
    // Each view stops at its entry's terminator, and the step of size + 1 passes it. A zero at
    // that place is the empty entry that closes the block, so a block that starts with zero gives
    // no entries.
    for (const auto* at = static_cast<const char16_t*>(block); *at != 0;) {
      const std::u16string_view entry(at);
      entries.push_back(qvx::base::ToUtf8(entry));
      at += entry.size() + 1;
    }
  } else {
    for (const auto* at = static_cast<const char*>(block); *at != 0;) {
      const std::string_view entry(at);
      entries.emplace_back(entry);
      at += entry.size() + 1;
    }
  }
  return entries;
}

// The pointers lead into the given strings, so the vector must outlive the result and must not
// grow or change afterwards. The closing null is the end mark posix_spawn expects of argv and
// envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// Finds the program, converts arguments and environment to UTF-8 arrays, describes directory,
// streams and signals to posix_spawn, then wraps the new pid in a ProcessObject. Creation flags
// other than the two tested here have no effect.
extern "C" BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags,
                                      LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
  if (lpStartupInfo == nullptr || lpProcessInformation == nullptr ||
      (lpApplicationName == nullptr && lpCommandLine == nullptr))
    return Fail(ERROR_INVALID_PARAMETER);
  // Refused outright, since a caller that got a running child would go on to set it up as if it
  // were still stopped.
  if ((dwCreationFlags & CREATE_SUSPENDED) != 0) return Fail(ERROR_NOT_SUPPORTED);

  std::vector<std::u16string> wideArguments = qvx::base::SplitCommandLine(lpCommandLine != nullptr ? lpCommandLine : u"");
  if (wideArguments.empty() && lpApplicationName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // With only an application name given, that name also serves as argv[0].
  if (wideArguments.empty()) wideArguments.push_back(lpApplicationName);
  // An explicit application name is used as it stands, with no search beside the program or along
  // PATH.
  const std::string program =
      lpApplicationName != nullptr ? qvx::base::ToUtf8(lpApplicationName) : ResolveProgram(qvx::base::ToUtf8(wideArguments[0]));
  if (program.empty() || !IsExecutable(program)) return Fail(ERROR_FILE_NOT_FOUND);

  std::vector<std::string> arguments;
  for (const std::u16string& argument : wideArguments) arguments.push_back(qvx::base::ToUtf8(argument));
  std::vector<char*> argv = Pointers(arguments);
  std::vector<std::string> environment;
  if (lpEnvironment != nullptr) environment = EnvironmentBlock(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
  // Built even when the caller passed no block, but used only when there was one: a null block
  // inherits environ, while an empty block starts the child with no variables at all.
  std::vector<char*> envp = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string directory;
  if (lpCurrentDirectory != nullptr) {
    directory = qvx::base::ToUtf8(lpCurrentDirectory);
    std::error_code ec;
    // Checked in the parent so the caller gets ERROR_DIRECTORY instead of a general spawn failure.
    if (!std::filesystem::is_directory(directory, ec)) {
      posix_spawn_file_actions_destroy(&actions);
      return Fail(ERROR_DIRECTORY);
    }
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  }
  if (bInheritHandles != FALSE && (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) != 0) {
    const HANDLE streams[3] = {lpStartupInfo->hStdInput, lpStartupInfo->hStdOutput, lpStartupInfo->hStdError};
    for (int target = 0; target < 3; ++target) {
      // A handle without a descriptor leaves that stream as the child inherits it.
      const int fd = qvx::base::FileDescriptorOf(streams[target]);
      if (fd >= 0) posix_spawn_file_actions_adddup2(&actions, fd, target);
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling, whatever the parent ignores.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  // A signal mask survives exec, so signals blocked in the calling thread would otherwise stay
  // blocked in the child.
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags posix_spawn ignores both signal sets.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  // posix_spawn returns the error number itself and does not report through errno.
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                                lpEnvironment != nullptr ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Fail(qvx::base::ErrorFromErrno(error));

  // The process and its (only) thread are one object with two handles.
  auto process = std::make_shared<ProcessObject>(pid);
  lpProcessInformation->hProcess = qvx::base::AddHandle(process);
  lpProcessInformation->hThread = qvx::base::AddHandle(process);
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  // On Linux a process's first thread has the process ID as its thread ID.
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

// Does not wait: a running child gives STILL_ACTIVE. A bad handle is reported ahead of a null
// result pointer.
extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  const auto process = qvx::base::FindHandleOf<ProcessObject>(hProcess);
  if (!process || lpExitCode == nullptr) return Fail(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  *lpExitCode = process->ExitCode();
  return TRUE;
}

extern "C" DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
