// The preprocessor of resource scripts: #include, object-like #define, conditionals. Included
// headers (.h) contribute only their directives, so a script can take its identifiers and the
// platform's constants from the same headers the C++ code uses.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "token.h"

namespace rescomp {

class Preprocessor {
 public:
  explicit Preprocessor(std::vector<std::filesystem::path> includeDirs) : includeDirs_(std::move(includeDirs)) {}

  // NAME=VALUE, VALUE tokenized like a #define body; NAME alone defines it as 1.
  void Define(const std::string& definition);

  // The script's tokens with every macro expanded.
  std::vector<Token> Run(const std::filesystem::path& script);

  // Every file read, the script first.
  const std::vector<std::filesystem::path>& Files() const { return files_; }

 private:
  struct Conditional {
    bool active;     // lines here count
    bool taken;      // a branch of this #if was already active
    bool outerActive;
  };

  void ProcessFile(const std::filesystem::path& path, int depth);
  void Directive(const std::string& text, const std::filesystem::path& file, int line, int depth,
                 std::vector<Conditional>& conditionals);
  std::filesystem::path FindInclude(const std::string& name, bool quoted, const std::filesystem::path& from,
                                    int line) const;
  bool Findable(const std::string& name) const;
  bool EvaluateCondition(const std::vector<Token>& tokens, const Token& at);
  void Expand(const std::vector<Token>& tokens, std::vector<Token>& out, std::set<std::string>& expanding,
              const Token* useSite) const;

  std::vector<std::filesystem::path> includeDirs_;
  std::map<std::string, std::vector<Token>> macros_;
  std::set<std::string> functionMacros_;
  std::set<std::filesystem::path> onceFiles_;
  std::vector<std::filesystem::path> files_;
  std::vector<Token> output_;
};

}  // namespace rescomp
