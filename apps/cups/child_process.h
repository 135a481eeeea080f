// A program the filter runs, by absolute path and without a shell, with its standard input and
// output closed, its standard error read back, and optionally a pipe of its own on descriptor 3.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qvx::cups {

struct ChildResult {
  int status = -1;     // the exit status; -1 when the program did not exit by itself
  std::string errors;  // what it wrote on standard error
};

// Runs program with args (argv[0] is the program) and environment variable QVX_ROOT=root added;
// `input`, when not empty, is what the program reads from descriptor 3. A pending SIGTERM (the
// job was cancelled) ends the program.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, const std::string& root,
                     const std::string& input);

// Set by the filter's SIGTERM handler.
extern volatile int cancelled;

}  // namespace qvx::cups
