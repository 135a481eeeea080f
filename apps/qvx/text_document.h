// Plain text documents for qvx print: laid out in a monospace font on the printer's page (its
// size and orientation as the device context reports them) and drawn line by line.
#pragma once

#include <wingdi.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qvx {

// True for a file that is neither PostScript nor PDF and holds no NUL byte in its first block.
bool IsTextDocument(const std::filesystem::path& path);

// The document's text (UTF-8 read as UTF-16), one entry per line, a form feed starting a page.
struct TextDocument {
  std::vector<std::u16string> lines;
};
// Throws qvx::Failure naming the document when it cannot be read.
TextDocument ReadTextDocument(const std::filesystem::path& path);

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

// The lines of each page: long lines wrap at the layout's columns, tabs stop every 8 columns.
std::vector<std::vector<std::u16string>> Paginate(const TextDocument& document, const TextLayout& layout);

// Draws one page of lines on the device context (between the caller's StartPage and EndPage).
void DrawTextPage(HDC hdc, const TextLayout& layout, const std::vector<std::u16string>& lines);

}  // namespace qvx
