/*
 * Splits one line of text into tokens that carry the file and line they came from. TokenizeLine
 * runs a LineScanner, whose Scan picks a reader by the next character; each reader starts at pos_
 * and leaves it just past what it consumed. Numbers are reduced to 32-bit values and strings to
 * UTF-16 here, so later stages don't deal with suffixes or escapes. Malformed input ends in Fail,
 * which throws a CompileError with the position in front of the message.
 */
#include "token.h"

#include <cctype>

#include "base/unicode.h"

namespace rescomp {

void Fail(const std::string& file, int line, const std::string& message) {
  throw CompileError(file + ":" + std::to_string(line) + ": " + message);
}

void Fail(const Token& at, const std::string& message) { Fail(at.file, at.line, message); }

namespace {

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Returns -1 for anything that is not a hexadecimal digit, which callers use to find the end of a
// number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps references to the line and the file name, so both must outlive the scanner.
class LineScanner {
 public:
  LineScanner(const std::string& line, const std::string& file, int lineNumber)
      : line_(line), file_(file), lineNumber_(lineNumber) {}

  std::vector<Token> Scan() {
    std::vector<Token> tokens;
    while (pos_ < line_.size()) {
      const char c = line_[pos_];
      if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        ++pos_;
      } else if (c == '"' || ((c == 'L' || c == 'u') && pos_ + 1 < line_.size() && line_[pos_ + 1] == '"')) {
        // Skips the L or u prefix, which changes nothing in the result. The test has to come
        // before the one for identifiers, or the prefix would become a token of its own.
        if (c != '"') ++pos_;
        // The content goes into the wide field; the text of a string token is just a quotation
        // mark.
        tokens.push_back(Make(TokenKind::String, "\"", String()));
      } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
        tokens.push_back(Number());
      } else if (IsIdentifierStart(c)) {
        const size_t start = pos_;
        while (pos_ < line_.size() && IsIdentifierChar(line_[pos_])) ++pos_;
        tokens.push_back(Make(TokenKind::Identifier, line_.substr(start, pos_ - start)));
      } else {
        tokens.push_back(Punct());
      }
    }
    return tokens;
  }

 private:
  Token Make(TokenKind kind, std::string text, std::u16string wide = {}) const {
    Token token{kind, std::move(text)};
    token.wide = std::move(wide);
    token.file = file_;
    token.line = lineNumber_;
    return token;
  }

  Token Number() {
    const size_t start = pos_;
    // A leading zero does not mean octal: 010 is ten.
    int base = 10;
    if (line_[pos_] == '0' && pos_ + 1 < line_.size() && (line_[pos_ + 1] == 'x' || line_[pos_ + 1] == 'X')) {
      base = 16;
      pos_ += 2;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; pos_ < line_.size(); ++pos_, ++digits) {
      const int digit = HexValue(line_[pos_]);
      // Ends a decimal number at a letter too, since HexValue gives 10 or more for a to f.
      if (digit < 0 || digit >= base) break;
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
      // Checked after each digit, so the 64-bit value stays far from wrapping however long the
      // number is.
      if (value > 0xFFFFFFFFull) Fail(file_, lineNumber_, "number does not fit in 32 bits");
    }
    // Reached by a bare 0x with no digits after it.
    if (digits == 0) Fail(file_, lineNumber_, "malformed number");
    while (pos_ < line_.size() && (line_[pos_] == 'L' || line_[pos_] == 'l' || line_[pos_] == 'U' || line_[pos_] == 'u'))
      ++pos_;
    // Refuses something like 12ab instead of splitting it into a number and a name.
    if (pos_ < line_.size() && IsIdentifierChar(line_[pos_])) Fail(file_, lineNumber_, "malformed number");
    Token token = Make(TokenKind::Number, line_.substr(start, pos_ - start));
    // The wider signed type keeps 0xFFFFFFFF positive, as 4294967295.
    token.number = static_cast<int64_t>(value);
    return token;
  }

  // A quoted string with C escapes; "" inside the quotes stands for one quotation mark.
  std::u16string String() {
    ++pos_;  // opening quote
    std::u16string result;
    // Collects UTF-8 bytes until they can be converted together, since converting byte by byte
    // would break characters of more than one byte.
    std::string plain;
    auto flush = [&] {
      result += qvx::base::FromUtf8(plain);
      plain.clear();
    };
    while (true) {
      if (pos_ >= line_.size()) Fail(file_, lineNumber_, "unterminated string");
      const char c = line_[pos_++];
      if (c == '"') {
        // Two quotation marks in a row stand for one and the string goes on; a single one ends it.
        if (pos_ < line_.size() && line_[pos_] == '"') {
          plain += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c != '\\') {
        plain += c;
        continue;
      }
      if (pos_ >= line_.size()) Fail(file_, lineNumber_, "unterminated string");
      const char e = line_[pos_++];
      switch (e) {
        case 'n': plain += '\n'; break;
        case 't': plain += '\t'; break;
        case 'r': plain += '\r'; break;
        case 'a': plain += '\a'; break;
        case 'b': plain += '\b'; break;
        case 'f': plain += '\f'; break;
        case 'v': plain += '\v'; break;
        case '\\': plain += '\\'; break;
        case '"': plain += '"'; break;
        case '\'': plain += '\''; break;
        case '?': plain += '?'; break;
        case 'x': case 'X': {
          unsigned value = 0;
          int digits = 0;
          // Takes up to four hexadecimal digits, enough for one UTF-16 unit. "\x41BC" is therefore
          // the single unit 0x41BC, not an A followed by BC.
          for (; digits < 4 && pos_ < line_.size() && HexValue(line_[pos_]) >= 0; ++digits, ++pos_)
            value = value * 16 + static_cast<unsigned>(HexValue(line_[pos_]));
          if (digits == 0) Fail(file_, lineNumber_, "\\x without hexadecimal digits");
          // The text before the escape must be converted first, or the unit would land ahead of
          // it.
          flush();
          result += static_cast<char16_t>(value);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            unsigned value = static_cast<unsigned>(e - '0');
            // Up to three octal digits count, including the one already read: \101 is 65, and in
            // \1012 the 2 is ordinary text.
            for (int digits = 1; digits < 3 && pos_ < line_.size() && line_[pos_] >= '0' && line_[pos_] <= '7';
                 ++digits, ++pos_)
              value = value * 8 + static_cast<unsigned>(line_[pos_] - '0');
            flush();
            result += static_cast<char16_t>(value);
            break;
          }
          // Other escapes are errors, so a backslash in a file name has to be doubled.
          Fail(file_, lineNumber_, std::string("unknown escape \\") + e);
      }
    }
    flush();
    return result;
  }

  Token Punct() {
    // Tried before single characters, so that << is not read as two separate < tokens.
    static const char* const kTwoChar[] = {"<<", ">>", "&&", "||", "==", "!=", "<=", ">="};
    for (const char* two : kTwoChar)
      if (line_.compare(pos_, 2, two) == 0) {
        pos_ += 2;
        return Make(TokenKind::Punct, two);
      }
    static const std::string kOneChar = ",|&^+-*/%~!(){}<>=;:.#";
    const char c = line_[pos_];
    // Bodies of object-like macros are tokenized when they are defined, so a character outside
    // this set fails there even if the macro is never used.
    if (kOneChar.find(c) == std::string::npos) Fail(file_, lineNumber_, std::string("unexpected character '") + c + "'");
    ++pos_;
    return Make(TokenKind::Punct, std::string(1, c));
  }

  const std::string& line_;
  const std::string& file_;
  int lineNumber_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<Token> TokenizeLine(const std::string& line, const std::string& file, int lineNumber) {
  return LineScanner(line, file, lineNumber).Scan();
}

}  // namespace rescomp
