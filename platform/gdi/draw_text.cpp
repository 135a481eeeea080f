// DrawTextW: text formatted into a rectangle, in lines broken at line ends and (DT_WORDBREAK)
// between words, aligned and clipped to the rectangle.
#include <winbase.h>
#include <winerror.h>
#include <winuser.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi/drawing_paint.h"
#include "gdi/text_draw.h"

using namespace qvx::gdi;

namespace {

// "&x" marks a mnemonic (shown as x), "&&" is one ampersand.
std::u16string WithoutPrefixes(std::u16string_view text) {
  std::u16string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    result.push_back(text[i]);
  }
  return result;
}

std::vector<std::u16string> HardLines(const std::u16string& text, bool singleLine) {
  if (singleLine) return {text};
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// Greedy breaking between words: as many words on a line as fit the width; a word wider than the
// width stands on a line of its own. Blanks where a line breaks are dropped.
void BreakWords(const std::shared_ptr<const FontInstance>& font, const std::u16string& line, LONG width,
                std::vector<std::u16string>& out) {
  size_t start = 0;
  while (true) {
    if (start > 0) {
      while (start < line.size() && line[start] == u' ') ++start;
      if (start >= line.size()) return;
    }
    size_t end = start;  // end of the text that fits so far
    size_t scan = start;
    while (scan < line.size()) {
      size_t wordEnd = scan;
      while (wordEnd < line.size() && line[wordEnd] == u' ') ++wordEnd;
      while (wordEnd < line.size() && line[wordEnd] != u' ') ++wordEnd;
      if (end > start && TextWidth(font, std::u16string_view(line).substr(start, wordEnd - start)) > width) break;
      end = wordEnd;
      scan = wordEnd;
    }
    out.push_back(line.substr(start, end - start));
    start = end;
    if (start >= line.size()) return;
  }
}

}  // namespace

extern "C" int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || lprc == nullptr || lpchText == nullptr) {
    if (context != nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::shared_ptr<const FontInstance> font = context->Font();
  if (font == nullptr) return 0;
  const std::u16string_view given =
      cchText < 0 ? std::u16string_view(lpchText) : std::u16string_view(lpchText, static_cast<size_t>(cchText));
  const std::u16string text = (format & DT_NOPREFIX) ? std::u16string(given) : WithoutPrefixes(given);
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  const RECT box = *lprc;
  const LONG width = box.right - box.left;

  std::vector<std::u16string> lines;
  for (const std::u16string& line : HardLines(text, singleLine)) {
    if ((format & DT_WORDBREAK) && !singleLine) BreakWords(font, line, width, lines);
    else lines.push_back(line);
  }
  const LONG lineHeight = font->Height();
  const LONG textHeight = lineHeight * static_cast<LONG>(lines.size());
  LONG top = box.top;
  if (singleLine && (format & DT_VCENTER)) top = box.top + (box.bottom - box.top - lineHeight) / 2;
  else if (singleLine && (format & DT_BOTTOM)) top = box.bottom - lineHeight;

  if (format & DT_CALCRECT) {
    LONG widest = 0;
    for (const std::u16string& line : lines) widest = std::max(widest, TextWidth(font, line));
    lprc->right = box.left + widest;
    lprc->bottom = box.top + textHeight;
    return textHeight;
  }

  // Lines are placed from their top-left corners, whatever the context's alignment says.
  const UINT align = context->state.textAlign;
  context->state.textAlign = TA_LEFT | TA_TOP;
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  LONG y = top;
  for (const std::u16string& line : lines) {
    const LONG lineWidth = TextWidth(font, line);
    LONG x = box.left;
    if (format & DT_CENTER) x = box.left + (width - lineWidth) / 2;
    else if (format & DT_RIGHT) x = box.right - lineWidth;
    DrawTextLine(*context, x, y, options, &box, line, nullptr);
    y += lineHeight;
  }
  context->state.textAlign = align;
  return y - box.top;
}
