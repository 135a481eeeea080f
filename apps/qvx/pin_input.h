// A held job's PIN from somewhere other than the command line, where every local user could read
// it in the process list.
#pragma once

#include <string>

namespace qvx {

// Asks on the terminal, without echo. Failure when there is no terminal.
std::string AskForPin();
// The first line of the file. Failure when it cannot be read.
std::string ReadPinFile(const std::string& path);

}  // namespace qvx
