// The commands of qvx. Each command lives in a file of its own and registers itself with a
// static CommandRegistration, so main() needs no list of them.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

using Args = std::span<const std::string>;

struct Command {
  std::string_view name;     // first word on the command line: "devmode", "reg", ...
  std::string_view summary;  // one line for `qvx help`
  std::string_view usage;    // the command's synopsis, shown with usage errors
  int (*run)(Args args);     // args after the command's name; returns the exit status
};

// Wrong arguments: main prints the message and the command's usage, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command could not do its work: main prints the message, exit status 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command was stopped by a signal (Ctrl+C, SIGTERM) and has cleaned up: main prints the
// message and exits with 128 plus the signal's number, as a shell expects.
struct Interrupted : Failure {
  Interrupted(const std::string& message, int signal) : Failure(message), signal(signal) {}
  int signal;
};

struct CommandRegistration {
  explicit CommandRegistration(Command command);
};

const std::vector<Command>& Commands();

}  // namespace qvx
