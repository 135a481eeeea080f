// rescomp: compiles a resource script into a C++ source that carries the module's resources.
//   rescomp [-I dir]... [-D name[=value]]... -o out.cpp [-d out.d] script.rc
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "directory.h"
#include "preprocessor.h"
#include "script.h"

namespace {

// Holds the command line in parsed form. An empty path means the option was not given, which is
// how a missing script or output is detected and how the optional depfile is switched off.
struct Options {
  std::vector<std::filesystem::path> includeDirs;
  std::vector<std::string> defines;
  std::filesystem::path output;
  std::filesystem::path depfile;
  std::filesystem::path script;
};

Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes a value either attached or as the next argument: "-Iinc" yields "inc" through
    // substr(2), while "-I inc" advances i so the loop doesn't read "inc" as the script. Throws
    // when nothing follows the flag.
    auto value = [&](const char* flag) -> std::string {
      if (arg.size() > 2) return arg.substr(2);
      if (i + 1 >= argc) throw rescomp::CompileError(std::string(flag) + " needs a value");
      return argv[++i];
    };
    if (arg.rfind("-I", 0) == 0) {
      options.includeDirs.emplace_back(value("-I"));
    } else if (arg.rfind("-D", 0) == 0) {
      options.defines.push_back(value("-D"));
    } else if (arg == "-o") {
      options.output = value("-o");
    } else if (arg == "-d") {
      options.depfile = value("-d");
    } else if (!arg.empty() && arg[0] == '-') {
      throw rescomp::CompileError("unknown option " + arg);
    } else if (options.script.empty()) {
      options.script = arg;
    } else {
      throw rescomp::CompileError("more than one script given");
    }
  }
  if (options.script.empty() || options.output.empty())
    throw rescomp::CompileError("usage: rescomp [-I dir]... [-D name[=value]]... -o out.cpp [-d out.d] script.rc");
  return options;
}

// Replaces the file's content. A stream that failed to open or to write stays in a failed state,
// so the single test after flush covers all of these failures.
void Write(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw rescomp::CompileError(path.string() + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseArguments(argc, argv);
    rescomp::Preprocessor preprocessor(options.includeDirs);
    for (const std::string& define : options.defines) preprocessor.Define(define);
    // The -D definitions must be in place before this call, since the script's conditionals are
    // evaluated as it is read.
    const std::vector<rescomp::Token> tokens = preprocessor.Run(options.script);
    const rescomp::Script script = rescomp::ParseScript(tokens);
    const std::vector<uint8_t> directory = rescomp::BuildDirectory(script);
    // Nothing is written until the whole script has compiled, so a script error leaves an earlier
    // output as it was.
    Write(options.output, rescomp::DirectorySource(directory, options.script.filename().string()));
    if (!options.depfile.empty()) {
      std::string rule = options.output.string() + ":";
      // The list of files is complete only after Run. Files whose bytes became resources come from
      // the parser instead, as the preprocessor never opens them.
      for (const std::filesystem::path& file : preprocessor.Files()) rule += " " + file.string();
      for (const std::filesystem::path& file : script.files) rule += " " + file.string();
      Write(options.depfile, rule + "\n");
    }
    return 0;
  } catch (const rescomp::CompileError& error) {
    std::cerr << "rescomp: " << error.what() << "\n";
    // Library exceptions, such as filesystem errors from resolving a path, end here with the same
    // exit status.
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "rescomp: " << error.what() << "\n";
    return 1;
  }
}
