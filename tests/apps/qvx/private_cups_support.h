// A CUPS server of a test's own: cupsd with a private configuration, server root, spool and
// program folder in a temporary folder, listening on a socket there and on a free loopback port,
// with file: devices allowed. Stopped (and waited for) when the object goes, also when a test fails.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qvx_run_support.h"

namespace qvx::test {

// A program from the PATH or the system folders; empty when it is not installed.
std::string FindProgram(const std::string& name);

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Why the server could not be started; empty when it runs.
  const std::string& failure() const { return failure_; }
  const std::filesystem::path& folder() const { return temp_.path(); }
  int port() const { return port_; }
  // What libcups' programs need to talk to this server and find its programs.
  std::vector<std::pair<std::string, std::string>> Environment() const;
  // A CUPS program (lp, lpadmin, lpstat) run against this server.
  RunResult Run(const std::string& program, const std::vector<std::string>& args) const;
  // Waits until job `id` of the queue has ended (completed, stopped or aborted); its state then:
  // "completed", or the reason it did not complete.
  std::string WaitForJob(const std::string& queue, int id) const;
  std::string ErrorLog() const;

 private:
  TempDir temp_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string failure_;
};

// The job id from lp's "request id is QUEUE-N (1 file(s))"; 0 when it has none.
int JobId(const std::string& lpOutput);

}  // namespace qvx::test
