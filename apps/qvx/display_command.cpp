// qvx display: runs the display server, which shows the windows of this state root's programs in
// the browser. The server is a program of its own, so qvx itself (which prints) never loads the
// HTTP and JSON code.
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"

namespace qvx {

namespace {

constexpr std::string_view kUsage =
    "qvx display [--port PORT]\n"
    "Prints the desktop's address (http://127.0.0.1:PORT/?token=TOKEN) and shows the windows of the\n"
    "programs of this state root there until stopped (Ctrl+C).";

// The server lives beside qvx.
std::string ServerProgram() {
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
  if (length == 0 || length >= 4096) throw Failure("cannot find the program's own folder");
  return (std::filesystem::path(std::u16string(path, length)).parent_path() / "qvx-display-server").string();
}

int Run(Args args) {
  const std::string server = ServerProgram();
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
