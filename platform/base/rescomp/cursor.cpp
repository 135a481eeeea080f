/*
 * Walks a token list for the script parsers and evaluates integer expressions while reading,
 * without a syntax tree. The Is methods only look and give false past the end, the Accept methods
 * step on after a match, and Peek, Next and the Expect methods fail with an error instead. Binary
 * calls itself for the next tighter level of kLevels until Unary reads a number, sign, cast or
 * parenthesis. Tokens are handed out by reference, so the caller's list must outlive the cursor.
 */
#include "cursor.h"

#include <strings.h>

namespace rescomp {

namespace {

// Binary operators by precedence level, loosest first.
const std::vector<std::vector<std::string>> kLevels = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};
// Index of "|" in kLevels. It must follow when levels are added or moved, because Operand starts
// one level tighter.
constexpr int kOrLevel = 2;

// Both operands are already evaluated, so || and && do not short-circuit: 0 && 1 / 0 still fails
// with the division error.
int64_t Apply(const Token& at, const std::string& op, int64_t a, int64_t b) {
  if (op == "||") return (a != 0 || b != 0) ? 1 : 0;
  if (op == "&&") return (a != 0 && b != 0) ? 1 : 0;
  if (op == "|") return a | b;
  if (op == "^") return a ^ b;
  if (op == "&") return a & b;
  if (op == "==") return a == b;
  if (op == "!=") return a != b;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  if (op == ">=") return a >= b;
  // Shifting as unsigned keeps a negative left operand well defined; counts outside 0 to 62 give
  // 0.
  if (op == "<<") return (b < 0 || b > 62) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << b);
  if (op == ">>") return (b < 0 || b > 62) ? 0 : a >> b;
  if (op == "+") return a + b;
  if (op == "-") return a - b;
  if (op == "*") return a * b;
  if (b == 0) Fail(at, "division by zero");
  return op == "/" ? a / b : a % b;
}

}  // namespace

const Token& Cursor::Peek(size_t ahead) const {
  if (pos_ + ahead >= tokens_.size()) {
    if (tokens_.empty()) throw CompileError("empty script");
    Fail(tokens_.back(), "unexpected end of script");
  }
  return tokens_[pos_ + ahead];
}

const Token& Cursor::Next() {
  const Token& token = Peek();
  ++pos_;
  return token;
}

const Token& Cursor::Here() const {
  if (tokens_.empty()) throw CompileError("empty script");
  // After three reads pos_ is 3 and this is token 2, the last one read.
  return tokens_[pos_ == 0 ? 0 : (pos_ > tokens_.size() ? tokens_.size() : pos_) - 1];
}

bool Cursor::IsPunct(const char* spelling, size_t ahead) const {
  return pos_ + ahead < tokens_.size() && tokens_[pos_ + ahead].kind == TokenKind::Punct &&
         tokens_[pos_ + ahead].text == spelling;
}

bool Cursor::IsKeyword(const char* keyword, size_t ahead) const {
  return pos_ + ahead < tokens_.size() && tokens_[pos_ + ahead].kind == TokenKind::Identifier &&
         strcasecmp(tokens_[pos_ + ahead].text.c_str(), keyword) == 0;
}

bool Cursor::AcceptPunct(const char* spelling) {
  if (!IsPunct(spelling)) return false;
  ++pos_;
  return true;
}

bool Cursor::AcceptKeyword(const char* keyword) {
  if (!IsKeyword(keyword)) return false;
  ++pos_;
  return true;
}

void Cursor::ExpectPunct(const char* spelling) {
  if (!AcceptPunct(spelling)) Fail(AtEnd() ? Here() : Peek(), std::string("expected '") + spelling + "'");
}

bool Cursor::AcceptBegin() { return AcceptKeyword("BEGIN") || AcceptPunct("{"); }

void Cursor::ExpectBegin() {
  if (!AcceptBegin()) Fail(AtEnd() ? Here() : Peek(), "expected BEGIN");
}

bool Cursor::AcceptEnd() { return AcceptKeyword("END") || AcceptPunct("}"); }

bool Cursor::IsExpressionStart() const {
  if (AtEnd()) return false;
  const Token& token = Peek();
  return token.kind == TokenKind::Number || IsPunct("(") || IsPunct("-") || IsPunct("~") || IsPunct("!") ||
         IsPunct("+");
}

int64_t Cursor::Expression() { return Binary(0); }

// Stops in front of "|", so for 1 | 2 it returns 1 and leaves the rest to the caller.
int64_t Cursor::Operand() { return Binary(kOrLevel + 1); }

int64_t Cursor::Binary(int level) {
  if (level == static_cast<int>(kLevels.size())) return Unary();
  int64_t value = Binary(level + 1);
  while (!AtEnd() && Peek().kind == TokenKind::Punct) {
    const Token& op = Peek();
    bool matched = false;
    for (const std::string& spelling : kLevels[static_cast<size_t>(level)]) matched = matched || op.text == spelling;
    if (!matched) break;
    Next();
    // Folding into value makes operators group from the left: 10 - 4 - 3 becomes 6, then 3.
    value = Apply(op, op.text, value, Binary(level + 1));
  }
  return value;
}

int64_t Cursor::Unary() {
  const Token& token = Next();
  if (token.kind == TokenKind::Number) return token.number;
  if (token.kind == TokenKind::Punct) {
    if (token.text == "-") return -Unary();
    if (token.text == "+") return Unary();
    // The mask keeps the low 32 bits, so ~0 is 4294967295 and not -1.
    if (token.text == "~") return ~Unary() & 0xFFFFFFFFll;
    if (token.text == "!") return Unary() == 0 ? 1 : 0;
    if (token.text == "(") {
      // A lone identifier in parentheses counts as a cast without narrowing anything: (WORD) 70000
      // stays 70000.
      if (Peek().kind == TokenKind::Identifier && IsPunct(")", 1)) {
        pos_ += 2;  // (TYPE) cast
        return Unary();
      }
      const int64_t value = Expression();
      ExpectPunct(")");
      return value;
    }
  }
  if (token.kind == TokenKind::Identifier) Fail(token, "'" + token.text + "' is not defined");
  Fail(token, "expected a number");
}

std::u16string Cursor::String() {
  const Token& token = Next();
  if (token.kind != TokenKind::String) Fail(token, "expected a string");
  std::u16string text = token.wide;
  // Adjacent strings join, as in C.
  while (!AtEnd() && Peek().kind == TokenKind::String) text += Next().wide;
  return text;
}

}  // namespace rescomp
