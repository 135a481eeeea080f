/*
 * Picks the command named by the first argument, runs it and turns its outcome into the exit code.
 * Commands enter a shared list through CommandRegistration objects constructed before main starts,
 * and main only reads that list. A command reports trouble by throwing: wrong usage exits with 2,
 * an interruption with 128 plus the signal, another standard exception with 1. Otherwise its own
 * return value is the exit code.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"

namespace qvx {

// The list is a local static, made on first use, because registrations in other source files may
// run before this file's own statics are initialised.
static std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

CommandRegistration::CommandRegistration(Command command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

}  // namespace qvx

namespace {

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "usage: qvx COMMAND [ARGS...]\n\ncommands:\n");
  // Names and summaries are passed with their lengths, so they need no closing null. Commands
  // appear in the order they registered.
  for (const qvx::Command& command : qvx::Commands())
    std::fprintf(out, "  %-10.*s %.*s\n", int(command.name.size()), command.name.data(), int(command.summary.size()),
                 command.summary.data());
}

bool AsksForHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

void PrintUsage(const qvx::Command& command) {
  std::printf("%.*s: %.*s\nusage: %.*s\n", int(command.name.size()), command.name.data(), int(command.summary.size()),
              command.summary.data(), int(command.usage.size()), command.usage.data());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool help = !args.empty() && (args[0] == "help" || AsksForHelp(args[0]));
  // A bare "qvx" is a usage error, with help on stderr and code 2; help that was asked for goes to
  // stdout with code 0.
  if (args.empty() || (help && args.size() == 1)) {
    PrintHelp(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  // "qvx help COMMAND", and --help anywhere after a command (a subcommand's too), show its usage.
  if (help) args.erase(args.begin());
  for (const qvx::Command& command : qvx::Commands()) {
    if (command.name != args[0]) continue;
    // Words after "--" are documents, whatever their names.
    if (help || std::any_of(args.begin() + 1, std::find(args.begin() + 1, args.end(), "--"), AsksForHelp)) {
      PrintUsage(command);
      return 0;
    }
    try {
      return command.run(qvx::Args(args).subspan(1));
    } catch (const qvx::UsageError& e) {
      std::fprintf(stderr, "qvx %s: %s\nusage: %.*s\n", args[0].c_str(), e.what(), int(command.usage.size()),
                   command.usage.data());
      return 2;
    } catch (const qvx::Interrupted& e) {
      std::fprintf(stderr, "qvx %s: %s\n", args[0].c_str(), e.what());
      // The shell's convention for a signal: SIGINT, which is 2, gives 130.
      return 128 + e.signal;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "qvx %s: %s\n", args[0].c_str(), e.what());
      return 1;
    }
  }
  // Also reached by "qvx help NAME" with an unknown NAME, since "help" has been erased from the
  // arguments by then.
  std::fprintf(stderr, "qvx: unknown command '%s'\n", args[0].c_str());
  PrintHelp(stderr);
  return 2;
}
