// wsprintfW: the platform's small formatter (%s %c %d %i %u %x %X %%, with flags, width,
// precision for strings, and the 'l' and 'h' size letters), into a buffer of at most 1024
// characters.
#include <winuser.h>

#include <cstdarg>
#include <string>

namespace {

constexpr size_t kLimit = 1024;  // the platform's documented buffer limit, terminator included

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Number(unsigned long long value, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // Digits come out lowest first, so each goes in at the front; the do loop runs once even for 0,
  // which gives "0" and not an empty text.
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return Widen(out);
}

}  // namespace

// Builds the whole text in a string and copies it out once at the end, so the cut to the limit
// falls on the finished text. Returns the units written without the terminator, or 0 when either
// pointer is null.
extern "C" int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  if (buffer == nullptr || format == nullptr) return 0;
  std::u16string out;
  va_list args;
  va_start(args, format);
  for (const char16_t* at = format; *at != 0; ++at) {
    if (*at != u'%') {
      out.push_back(*at);
      continue;
    }
    ++at;
    // Flags may come in any order and may repeat. A leading 0 is a flag, while one after another
    // digit belongs to the width: %010d is the zero flag and a width of 10.
    bool left = false;
    bool zero = false;
    bool prefix = false;
    for (;; ++at) {
      if (*at == u'-') left = true;
      else if (*at == u'0') zero = true;
      else if (*at == u'#') prefix = true;
      else break;
    }
    size_t width = 0;
    while (*at >= u'0' && *at <= u'9') width = width * 10 + static_cast<size_t>(*at++ - u'0');
    // The largest size_t stands for no precision, so no string is cut; a dot without digits means
    // 0 and leaves a %s empty.
    size_t precision = static_cast<size_t>(-1);
    if (*at == u'.') {
      precision = 0;
      ++at;
      while (*at >= u'0' && *at <= u'9') precision = precision * 10 + static_cast<size_t>(*at++ - u'0');
    }
    bool wide = true;
    if (*at == u'l') {
      ++at;
    } else if (*at == u'h') {
      wide = false;
      ++at;
    } else if (*at == u'I' && at[1] == u'6' && at[2] == u'4') {
      at += 3;
    }
    std::u16string piece;
    bool numeric = false;
    switch (*at) {
      case u's': {
        if (wide) {
          const char16_t* text = va_arg(args, const char16_t*);
          piece = text != nullptr ? text : u"(null)";
        } else {
          const char* text = va_arg(args, const char*);
          piece = Widen(text != nullptr ? text : "(null)");
        }
        if (piece.size() > precision) piece.resize(precision);
        break;
      }
      case u'S': {
        const char* text = va_arg(args, const char*);
        piece = Widen(text != nullptr ? text : "(null)");
        break;
      }
      case u'c': piece.push_back(static_cast<char16_t>(va_arg(args, int))); break;
      case u'd':
      case u'i': {
        // Held in 64 bits so that negating the smallest int, -2147483648, does not overflow.
        const long long value = va_arg(args, int);
        piece = value < 0 ? u"-" + Number(static_cast<unsigned long long>(-value), 10, false) : Number(static_cast<unsigned long long>(value), 10, false);
        numeric = true;
        break;
      }
      case u'u': piece = Number(va_arg(args, unsigned), 10, false); numeric = true; break;
      case u'x':
      case u'X': {
        piece = Number(va_arg(args, unsigned), 16, *at == u'X');
        if (prefix) piece = (*at == u'X' ? u"0X" : u"0x") + piece;
        numeric = true;
        break;
      }
      case u'%': piece = u"%"; break;
      // The format ended inside a specifier: stepping back lets the loop's own ++at land on the
      // terminator again and stop there.
      case 0: --at; break;
      default: piece.push_back(*at); break;
    }
    if (piece.size() < width) {
      // With %05d and -42 the pad is 2 and the zeros go after the sign, giving -0042. The left
      // flag wins over the zero flag.
      const size_t pad = width - piece.size();
      if (left) piece.append(pad, u' ');
      else if (zero && numeric) piece.insert(piece[0] == u'-' ? 1 : 0, pad, u'0');
      else piece.insert(0, pad, u' ');
    }
    out += piece;
  }
  va_end(args);
  if (out.size() > kLimit - 1) out.resize(kLimit - 1);
  std::copy(out.begin(), out.end(), buffer);
  buffer[out.size()] = 0;
  return static_cast<int>(out.size());
}
