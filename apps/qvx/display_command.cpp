// qvx display: runs the display server, which shows the windows of this state root's programs in
// the browser. The server is a program of its own, so qvx itself (which prints) never loads the
// HTTP and JSON code.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <qvx_platform.h>

#include "command.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx display [--port PORT]\n"
    "Prints the desktop's address (http://127.0.0.1:PORT/?token=TOKEN) and shows the windows of the\n"
    "programs of this state root there until stopped (Ctrl+C).";

int Run(Args args) {
  const std::string server = (QvxProgramDirectory() / "qvx-display-server").string();
  std::vector<std::string> words{"qvx display"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(server.c_str(), argv.data());
  throw Failure("cannot run the display server " + server + ": " + std::strerror(errno));
}

const CommandRegistration registration({"display", "show this root's windows in the browser", kUsage, Run});

}  // namespace

}  // namespace qvx
