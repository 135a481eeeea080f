/*
 * Reads a script and its includes line by line, and collects the macro-expanded tokens in output_
 * for the parser. ProcessFile strips comments and joins continued lines, then sends lines starting
 * with # to Directive and the rest through TokenizeLine and Expand. Directive calls ProcessFile
 * again for an #include, so the macro tables, the once list and the output are shared by the whole
 * include tree, while the stack of open conditionals belongs to one file. Definitions made through
 * Define must come before Run to have an effect on it.
 */
#include "preprocessor.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "cursor.h"

namespace rescomp {

namespace {

constexpr int kMaxIncludeDepth = 32;

// Binary mode leaves carriage returns in the text; Trim and the test for continued lines deal with
// them later.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CompileError(path.string() + ": cannot read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces comments by blanks, keeping line breaks so line numbers stay right.
std::string StripComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      out += c;
      for (++i; i < text.size() && text[i] != '\n'; ++i) {
        out += text[i];
        // An escaped character is copied together with its backslash, so \" does not end the
        // string.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
          out += text[++i];
        } else if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            out += text[++i];  // "" inside a string
          } else {
            break;
          }
        }
      }
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i < text.size()) out += '\n';
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i += 2;
      while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') out += '\n';
        ++i;
      }
      ++i;
      out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

bool IsHeader(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".hh";
}

// The casts are needed because isspace is undefined for negative char values, which bytes above
// 0x7F can be.
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

void Preprocessor::Define(const std::string& definition) {
  const size_t equals = definition.find('=');
  const std::string name = definition.substr(0, equals);
  // Splits at the first = only, so A=B=C defines A as B=C. "A=" gives an empty body, unlike a bare
  // "A", which gives 1.
  const std::string body = equals == std::string::npos ? "1" : definition.substr(equals + 1);
  macros_[name] = TokenizeLine(body, "<command line>", 0);
}

// Clears only the output; macros, the once list and the list of files carry over from before the
// call.
std::vector<Token> Preprocessor::Run(const std::filesystem::path& script) {
  output_.clear();
  ProcessFile(script, 0);
  return std::move(output_);
}

void Preprocessor::ProcessFile(const std::filesystem::path& path, int depth) {
  // The script itself has depth 0, so depth 32 is still accepted and 33 fails. This stops a file
  // that includes itself without a guard.
  if (depth > kMaxIncludeDepth) throw CompileError(path.string() + ": includes nest too deeply");
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path);
  if (onceFiles_.count(canonical) != 0) return;
  files_.push_back(canonical);
  const std::string text = StripComments(ReadFile(path));
  const std::string file = path.string();
  const bool headerOnly = IsHeader(path);
  // Starts empty for each file, so an #if has to be closed in the file that opened it.
  std::vector<Conditional> conditionals;
  std::istringstream lines(text);
  std::string physical;
  int lineNumber = 0;
  while (std::getline(lines, physical)) {
    ++lineNumber;
    // Tokens and errors of a joined line report the line it began on.
    const int firstLine = lineNumber;
    std::string logical = physical;
    // A backslash at the end of a line continues it.
    while (!logical.empty() && (logical.back() == '\\' || (logical.back() == '\r' && logical.size() > 1 &&
                                                            logical[logical.size() - 2] == '\\'))) {
      // Erasing from the last backslash also drops a carriage return after it, so CRLF files
      // continue lines in the same way.
      logical.erase(logical.find_last_of('\\'));
      if (!std::getline(lines, physical)) break;
      ++lineNumber;
      logical += physical;
    }
    const std::string trimmed = Trim(logical);
    // Looking at the innermost conditional is enough, because Directive makes one active only when
    // those around it are.
    const bool active = conditionals.empty() || conditionals.back().active;
    if (!trimmed.empty() && trimmed[0] == '#') {
      // Directives are passed on even in skipped regions, since nested #if and #endif lines must
      // still be paired there.
      Directive(Trim(trimmed.substr(1)), path, firstLine, depth, conditionals);
      continue;
    }
    if (!active || headerOnly || trimmed.empty()) continue;
    std::set<std::string> expanding;
    Expand(TokenizeLine(trimmed, file, firstLine), output_, expanding, nullptr);
  }
  if (!conditionals.empty()) Fail(file, lineNumber, "#if without #endif");
}

// Handles one directive, given without its # and surrounding blanks. The conditionals come first
// because they must be tracked in skipped regions too; the others are reached only where lines
// count.
void Preprocessor::Directive(const std::string& text, const std::filesystem::path& path, int line, int depth,
                             std::vector<Conditional>& conditionals) {
  const std::string file = path.string();
  size_t nameEnd = 0;
  while (nameEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[nameEnd])) != 0) ++nameEnd;
  const std::string name = text.substr(0, nameEnd);
  const std::string rest = Trim(text.substr(nameEnd));
  const bool active = conditionals.empty() || conditionals.back().active;

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    bool condition = false;
    // In a skipped region the condition is not evaluated, so one that could not be parsed does no
    // harm there.
    if (active) {
      if (name == "if") {
        const std::vector<Token> tokens = TokenizeLine(rest, file, line);
        if (tokens.empty()) Fail(file, line, "#if without a condition");
        condition = EvaluateCondition(tokens, tokens.front());
      } else {
        const bool defined = macros_.count(rest) != 0 || functionMacros_.count(rest) != 0;
        condition = name == "ifdef" ? defined : !defined;
      }
    }
    // With an inactive outer region all three fields are false, and the missing outerActive keeps
    // later #elif and #else branches off as well.
    conditionals.push_back({active && condition, active && condition, active});
    return;
  }
  if (name == "elif" || name == "else") {
    if (conditionals.empty()) Fail(file, line, "#" + name + " without #if");
    Conditional& top = conditionals.back();
    // At most one branch is chosen. For #if 0, #elif 1, #else the entry starts with taken false,
    // the #elif sets active and taken, and the #else then finds taken set and turns active off.
    bool condition = !top.taken && top.outerActive;
    if (condition && name == "elif") {
      const std::vector<Token> tokens = TokenizeLine(rest, file, line);
      if (tokens.empty()) Fail(file, line, "#elif without a condition");
      condition = EvaluateCondition(tokens, tokens.front());
    }
    top.active = condition;
    top.taken = top.taken || condition;
    return;
  }
  if (name == "endif") {
    if (conditionals.empty()) Fail(file, line, "#endif without #if");
    conditionals.pop_back();
    return;
  }
  // Below here a skipped region has no effect: an #error or an unknown directive in it is ignored.
  if (!active) return;

  if (name == "include") {
    if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
      Fail(file, line, "malformed #include");
    const std::string included = rest.substr(1, rest.size() - 2);
    const bool quoted = rest.front() == '"';
    // A header's <system> includes hold nothing a script uses; they are skipped when not found.
    if (!quoted && IsHeader(path) && !Findable(included)) return;
    // The included file's tokens join output_ at this point, before those of the lines that follow
    // the #include.
    ProcessFile(FindInclude(included, quoted, path, line), depth + 1);
  } else if (name == "define") {
    size_t end = 0;
    while (end < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[end])) != 0 || rest[end] == '_')) ++end;
    if (end == 0) Fail(file, line, "#define without a name");
    const std::string macro = rest.substr(0, end);
    // Only a parenthesis directly after the name makes a macro function-like. "#define A (1)" has
    // a blank there and is stored as an object-like macro with the body (1).
    if (end < rest.size() && rest[end] == '(') {
      // Function-like macros are C++ helpers; scripts have no use for them.
      functionMacros_.insert(macro);
      return;
    }
    // The body is stored unexpanded, so macros it mentions are looked up when it is used, not when
    // it is defined.
    macros_[macro] = TokenizeLine(rest.substr(end), file, line);
  } else if (name == "undef") {
    macros_.erase(rest);
    functionMacros_.erase(rest);
  } else if (name == "pragma") {
    if (rest == "once") onceFiles_.insert(std::filesystem::weakly_canonical(path));
  } else if (name == "error") {
    Fail(file, line, "#error " + rest);
  } else {
    Fail(file, line, "unknown directive #" + name);
  }
}

// A quoted name is tried beside the including file first, then in the include directories in the
// order given; a <name> is tried only in the latter. The first regular file wins.
std::filesystem::path Preprocessor::FindInclude(const std::string& name, bool quoted, const std::filesystem::path& from,
                                                int line) const {
  std::vector<std::filesystem::path> candidates;
  if (quoted) candidates.push_back(from.parent_path() / name);
  for (const std::filesystem::path& dir : includeDirs_) candidates.push_back(dir / name);
  for (const std::filesystem::path& candidate : candidates) {
    // The error_code overload makes a path that can't be examined count as not found instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  Fail(from.string(), line, "cannot find include file " + name);
}

bool Preprocessor::Findable(const std::string& name) const {
  std::error_code ec;
  for (const std::filesystem::path& dir : includeDirs_)
    if (std::filesystem::is_regular_file(dir / name, ec)) return true;
  return false;
}

// Works in three passes: defined() is resolved, macros are expanded, and the result is evaluated
// as one expression. The order matters, because expanding first would replace the very name that
// defined() asks about.
bool Preprocessor::EvaluateCondition(const std::vector<Token>& tokens, const Token& at) {
  // defined NAME and defined(NAME) first, then macros; names left over count as 0.
  std::vector<Token> resolved;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::Identifier && tokens[i].text == "defined") {
      const bool parenthesised = i + 1 < tokens.size() && tokens[i + 1].text == "(";
      const size_t nameAt = i + (parenthesised ? 2 : 1);
      if (nameAt >= tokens.size() || tokens[nameAt].kind != TokenKind::Identifier) Fail(at, "malformed defined()");
      Token value = tokens[i];
      value.kind = TokenKind::Number;
      value.number = macros_.count(tokens[nameAt].text) + functionMacros_.count(tokens[nameAt].text) != 0 ? 1 : 0;
      resolved.push_back(value);
      // Moves to the last token consumed. For defined(X) at index 0 the name is at 2 and i becomes
      // 3, so the loop resumes at 4.
      i = nameAt + (parenthesised ? 1 : 0);
      continue;
    }
    resolved.push_back(tokens[i]);
  }
  std::vector<Token> expanded;
  std::set<std::string> expanding;
  Expand(resolved, expanded, expanding, nullptr);
  for (Token& token : expanded)
    if (token.kind == TokenKind::Identifier) {
      token.kind = TokenKind::Number;
      token.number = 0;
    }
  Cursor cursor(expanded);
  const int64_t value = cursor.Expression();
  if (!cursor.AtEnd()) Fail(at, "malformed #if condition");
  return value != 0;
}

// Appends the tokens to out, replacing macros recursively. The names being replaced are held in
// expanding and are left as they are when met again: with A defined as B and B as A, A expands to
// B, then to A, and stops.
void Preprocessor::Expand(const std::vector<Token>& tokens, std::vector<Token>& out, std::set<std::string>& expanding,
                          const Token* useSite) const {
  for (const Token& token : tokens) {
    const auto macro = token.kind == TokenKind::Identifier ? macros_.find(token.text) : macros_.end();
    if (macro == macros_.end() || expanding.count(token.text) != 0) {
      out.push_back(token);
      if (useSite != nullptr) {
        // Tokens from a macro body take the place of the outermost use instead of the #define.
        // Errors then point at the script, and a resource file named through a macro is looked up
        // beside the file that used it.
        out.back().file = useSite->file;
        out.back().line = useSite->line;
      }
      continue;
    }
    expanding.insert(token.text);
    Expand(macro->second, out, expanding, useSite != nullptr ? useSite : &token);
    // Removed again so that the same macro can be expanded a second time later in the line.
    expanding.erase(token.text);
  }
}

}  // namespace rescomp
