// Plain text documents for qvx print: laid out in a monospace font on the printer's page (its
// size and orientation as the device context reports them) and drawn line by line.
#pragma once

#include <wingdi.h>

#include <functional>
#include <string>
#include <vector>

#include "text_reader.h"

namespace qvx {

// What a page of text looks like on a device context: the font, the box the lines fill and how
// many lines and columns fit.
struct TextLayout {
  LOGFONTW font;
  RECT box;  // device units, from the printable area's corner
  int lineHeight;
  int lines;
  int columns;
};
// 10-point Liberation Mono with half-inch margins on the page.
TextLayout LayOutText(HDC hdc);

// The columns text takes in the monospace layout: CJK and other wide characters take two, marks
// and zero-width characters none, every other character one.
int TextColumns(std::u16string_view text);

// Pages lines as they come, also a line that comes in pieces: long lines wrap at the layout's
// columns, tabs stop every 8 columns, a form feed ends the page. Each page goes to the sink as
// soon as it is complete.
class TextPager {
 public:
  using PageSink = std::function<void(std::vector<std::u16string>&& lines)>;
  TextPager(const TextLayout& layout, PageSink sink);
  // A whole line.
  void Add(std::u16string_view line);
  // A piece of the current line, and the end of the line.
  void Continue(std::u16string_view piece);
  void EndLine();
  // The last page; a document without any gives one empty page.
  void Finish();

 private:
  void Put(std::u16string_view character, int columns);
  void PushRow();
  void EndPage();

  TextLayout layout_;
  PageSink sink_;
  std::vector<std::u16string> page_;
  size_t pages_ = 0;
  std::u16string row_;        // the line's row being filled
  int rowColumns_ = 0;
  int lineColumns_ = 0;       // of the line since its start or its last form feed, for tab stops
  bool lineHasRows_ = false;  // a row or a form feed of the line has gone out
  char16_t highSurrogate_ = 0;  // the first half of a character cut between two pieces
};

// The lines of each page of a text held in memory.
std::vector<std::vector<std::u16string>> Paginate(const TextDocument& document, const TextLayout& layout);

// Draws one page of lines on the device context (between the caller's StartPage and EndPage).
void DrawTextPage(HDC hdc, const TextLayout& layout, const std::vector<std::u16string>& lines);

}  // namespace qvx
