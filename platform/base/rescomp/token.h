// Tokens of a resource script, after preprocessing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

enum class TokenKind { Identifier, Number, String, Punct };

struct Token {
  TokenKind kind;
  std::string text;     // identifier or punctuator spelling; the source spelling of numbers
  int64_t number = 0;   // value of a Number
  std::u16string wide;  // value of a String, escapes resolved
  std::string file;
  int line = 0;
};

// A script error with its place, reported as "file:line: message".
class CompileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message);
[[noreturn]] void Fail(const Token& at, const std::string& message);

// The tokens of one logical source line.
std::vector<Token> TokenizeLine(const std::string& line, const std::string& file, int lineNumber);

}  // namespace rescomp
