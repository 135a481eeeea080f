// Reading a token sequence, with the integer expressions of resource scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "token.h"

namespace rescomp {

class Cursor {
 public:
  explicit Cursor(const std::vector<Token>& tokens) : tokens_(tokens) {}

  bool AtEnd() const { return pos_ >= tokens_.size(); }
  const Token& Peek(size_t ahead = 0) const;
  const Token& Next();
  // The last token read, or the first one when nothing was read; for error places.
  const Token& Here() const;

  bool IsPunct(const char* spelling, size_t ahead = 0) const;
  // An identifier, compared without regard to case (script keywords are case-insensitive).
  bool IsKeyword(const char* keyword, size_t ahead = 0) const;
  bool AcceptPunct(const char* spelling);
  bool AcceptKeyword(const char* keyword);
  void ExpectPunct(const char* spelling);

  // BEGIN or {, END or }.
  bool AcceptBegin();
  void ExpectBegin();
  bool AcceptEnd();

  bool IsExpressionStart() const;
  // C integer expression without assignment or ?:; a parenthesised type name is a cast and is
  // skipped, as in the headers the scripts include.
  int64_t Expression();
  // An expression without '|', the operand of a style list.
  int64_t Operand();
  std::u16string String();

 private:
  int64_t Binary(int level);
  int64_t Unary();

  const std::vector<Token>& tokens_;
  size_t pos_ = 0;
};

}  // namespace rescomp
