// WideCharToMultiByte and MultiByteToWideChar for the ANSI code page and UTF-8.
#include <winbase.h>

#include <algorithm>
#include <string_view>

#include "base/unicode.h"
#include "base/windows_1252.h"

namespace {

using qvx::base::CodePointStep;

enum class CodePage { Ansi, Utf8, Unsupported };

CodePage Classify(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
    case qvx::base::kAnsiCodePage:
      return CodePage::Ansi;
    case CP_UTF8:
      return CodePage::Utf8;
    default:
      return CodePage::Unsupported;
  }
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Length of a counted input, or of a terminated one with its terminator (-1).
template <typename Char>
size_t InputLength(const Char* text, int count) {
  if (count >= 0) return static_cast<size_t>(count);
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n + 1;
}

// Collects output units, counting all of them but storing only while the buffer has room.
template <typename Char>
class Output {
 public:
  Output(Char* buffer, int capacity) : buffer_(buffer), capacity_(static_cast<size_t>(capacity)) {}

  // Whole characters only: a character that does not fit entirely is not stored at all.
  void Put(const Char* units, size_t count) {
    if (buffer_ != nullptr && capacity_ != 0 && written_ + count <= capacity_)
      for (size_t i = 0; i < count; ++i) buffer_[written_ + i] = units[i];
    written_ += count;
  }

  // A run of characters of one unit each, widened: as many as fit are stored.
  void PutEach(const char* units, size_t count) {
    if (buffer_ != nullptr && capacity_ > written_) {
      const size_t stored = std::min(count, capacity_ - written_);
      for (size_t i = 0; i < stored; ++i) buffer_[written_ + i] = static_cast<unsigned char>(units[i]);
    }
    written_ += count;
  }

  // The published result: the size when only asked for it, the count written, or 0 with
  // ERROR_INSUFFICIENT_BUFFER when the buffer was too small.
  int Result() const {
    if (written_ > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (capacity_ != 0 && written_ > capacity_) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(written_);
  }

 private:
  Char* buffer_;
  size_t capacity_;
  size_t written_ = 0;
};

}  // namespace

extern "C" UINT WINAPI GetACP() { return qvx::base::kAnsiCodePage; }

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
  const ::CodePage page = Classify(CodePage);
  if (page == CodePage::Unsupported || lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 ||
      cbMultiByte < 0 || (cbMultiByte > 0 && lpMultiByteStr == nullptr))
    return Fail(ERROR_INVALID_PARAMETER);
  if (page == CodePage::Utf8) {
    // UTF-8 has no default character: asking for one is an error.
    if (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if ((dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) return Fail(ERROR_INVALID_FLAGS);
  } else if ((dwFlags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) != 0) {
    return Fail(ERROR_INVALID_FLAGS);
  }

  std::u16string_view input(lpWideCharStr, InputLength(lpWideCharStr, cchWideChar));
  Output<char> output(lpMultiByteStr, cbMultiByte);
  const char defaultChar = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
  bool usedDefault = false;
  while (!input.empty()) {
    const CodePointStep step = qvx::base::NextUtf16(input);
    input.remove_prefix(step.units);
    if (page == CodePage::Utf8) {
      if (!step.valid && (dwFlags & WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      char bytes[4];
      output.Put(bytes, qvx::base::EncodeUtf8(step.codePoint, bytes));
      continue;
    }
    const auto byte = qvx::base::EncodeWindows1252(step.codePoint);
    const char ansi = byte ? static_cast<char>(*byte) : defaultChar;
    usedDefault = usedDefault || !byte;
    output.Put(&ansi, 1);
  }
  if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return output.Result();
}

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar) {
  const ::CodePage page = Classify(CodePage);
  if (page == CodePage::Unsupported || lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 ||
      cchWideChar < 0 || (cchWideChar > 0 && lpWideCharStr == nullptr))
    return Fail(ERROR_INVALID_PARAMETER);
  if ((dwFlags & ~static_cast<DWORD>(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) return Fail(ERROR_INVALID_FLAGS);

  std::string_view input(lpMultiByteStr, InputLength(lpMultiByteStr, cbMultiByte));
  Output<WCHAR> output(lpWideCharStr, cchWideChar);
  while (!input.empty()) {
    // Most text is ASCII, the same characters in both code pages: a run of it is widened at once.
    size_t ascii = 0;
    while (ascii < input.size() && static_cast<unsigned char>(input[ascii]) < 0x80) ++ascii;
    if (ascii > 0) {
      output.PutEach(input.data(), ascii);
      input.remove_prefix(ascii);
      continue;
    }
    if (page == CodePage::Ansi) {
      const WCHAR unit = qvx::base::DecodeWindows1252(static_cast<unsigned char>(input.front()));
      input.remove_prefix(1);
      output.Put(&unit, 1);
      continue;
    }
    const CodePointStep step = qvx::base::NextUtf8(input);
    input.remove_prefix(step.units);
    if (!step.valid && (dwFlags & MB_ERR_INVALID_CHARS) != 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    WCHAR units[2];
    output.Put(units, qvx::base::EncodeUtf16(step.codePoint, units));
  }
  return output.Result();
}
