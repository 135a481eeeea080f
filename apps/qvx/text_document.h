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

// Pages lines as they come: long lines wrap at the layout's columns, tabs stop every 8 columns,
// a form feed ends the page. Each page goes to the sink as soon as it is complete.
class TextPager {
 public:
  using PageSink = std::function<void(std::vector<std::u16string>&& lines)>;
  TextPager(const TextLayout& layout, PageSink sink);
  void Add(std::u16string_view line);
  // The last page; a document without any gives one empty page.
  void Finish();

 private:
  void AddWrapped(const std::u16string& line);
  void EndPage();

  TextLayout layout_;
  PageSink sink_;
  std::vector<std::u16string> page_;
  size_t pages_ = 0;
};

// The lines of each page of a text held in memory.
std::vector<std::vector<std::u16string>> Paginate(const TextDocument& document, const TextLayout& layout);

// Draws one page of lines on the device context (between the caller's StartPage and EndPage).
void DrawTextPage(HDC hdc, const TextLayout& layout, const std::vector<std::u16string>& lines);

}  // namespace qvx
