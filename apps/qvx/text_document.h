// Plain text documents for qvx print: laid out in a monospace font on the printer's page (its
// size and orientation as the device context reports them) and drawn line by line.
#pragma once

#include <wingdi.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qvx {

// How a text document's bytes are read: Detect takes UTF-8 (with or without its byte order mark)
// when every byte sequence is UTF-8, and Windows-1252 otherwise.
enum class TextEncoding { Detect, Utf8, Windows1252 };

// The document's text, one entry per line (LF, CR LF or CR ends a line), a form feed starting a
// page.
struct TextDocument {
  std::vector<std::u16string> lines;
};
TextDocument DecodeText(std::string_view bytes, TextEncoding encoding);
// Throws qvx::Failure naming the document when it cannot be read.
TextDocument ReadTextDocument(const std::filesystem::path& path, TextEncoding encoding);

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
