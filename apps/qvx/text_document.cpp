/*
 * Turns UTF-16 lines into pages of fixed-pitch rows and draws them on a printer's device context.
 * LayOutText measures the font, and the line and column counts it finds drive TextPager, which
 * fills a row, moves it to the current page and hands each page to its sink. A line may arrive in
 * pieces, so the pager carries the open row, its column counts and a split surrogate from call to
 * call. Finish has to come last, or the final page never reaches the sink. DrawTextPage needs the
 * layout the rows were wrapped for.
 */
#include "text_document.h"

#include <winbase.h>

#include <algorithm>
#include <iterator>
#include <fstream>

#include "command.h"
#include "text_codes.h"

namespace qvx {
namespace {

constexpr int kPointSize = 10;
constexpr int kTabStop = 8;
constexpr char16_t kFormFeed = u'\f';
constexpr const char16_t* kFace = u"Liberation Mono";

struct Range {
  char32_t first, last;
};

// East Asian wide and full-width characters.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};
// Combining marks and zero-width characters, which sit on or between the characters around them.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2069}, {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

template <size_t N>
bool In(const Range (&ranges)[N], char32_t c) {
  return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return r.first <= c && c <= r.last; });
}

int Columns(char32_t c) {
  // Both tables start at U+0300 or above, so Latin text is settled without a search.
  if (c < 0x300) return 1;
  if (In(kZeroWidth, c)) return 0;
  return In(kWide, c) ? 2 : 1;
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which kWide counts as two
// columns.
char32_t Combine(char16_t high, char16_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// Most text: characters of one column each, without tabs, form feeds or carriage returns.
bool OneColumn(char16_t unit) { return unit < 0x300 && unit != u'\t' && unit != kFormFeed && unit != u'\r'; }

}  // namespace

// Positions count from the printable area's corner, so the unprintable offset is taken off each
// half-inch margin. At 600 dpi with an offset of 100 units and a sheet 5100 wide, the box runs
// from 300 - 100 = 200 to 5100 - 300 - 100 = 4700, or to HORZRES if that is less.
TextLayout LayOutText(HDC hdc) {
  const int dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
  const int offsetX = GetDeviceCaps(hdc, PHYSICALOFFSETX);
  const int offsetY = GetDeviceCaps(hdc, PHYSICALOFFSETY);
  // Half an inch from every edge of the sheet, and never outside the printable area.
  const RECT box{std::max(0, dpiX / 2 - offsetX), std::max(0, dpiY / 2 - offsetY),
                 std::min(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, PHYSICALWIDTH) - dpiX / 2 - offsetX),
                 std::min(GetDeviceCaps(hdc, VERTRES), GetDeviceCaps(hdc, PHYSICALHEIGHT) - dpiY / 2 - offsetY)};
  TextLayout layout{};
  // A negative height asks for the character height without internal leading, which is what a
  // point size means; 10 points at 600 dpi give -83.
  layout.font.lfHeight = -MulDiv(kPointSize, dpiY, 72);
  layout.font.lfWeight = FW_NORMAL;
  layout.font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(layout.font.lfFaceName, kFace, LF_FACESIZE);
  layout.box = box;

  TEXTMETRICW metrics{};
  const HFONT font = CreateFontIndirectW(&layout.font);
  const HGDIOBJ previous = SelectObject(hdc, font);
  const bool measured = GetTextMetricsW(hdc, &metrics) != 0;
  // A font must not be deleted while it is selected, so the previous one goes back first.
  SelectObject(hdc, previous);
  DeleteObject(font);
  if (!measured || metrics.tmHeight <= 0 || metrics.tmAveCharWidth <= 0)
    throw Failure("cannot measure the text font on the printer");
  layout.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  // At least one line and one column, however small the box: with no columns the loop in Continue
  // would take zero characters for ever.
  layout.lines = std::max(1, static_cast<int>((box.bottom - box.top) / layout.lineHeight));
  layout.columns = std::max(1, static_cast<int>((box.right - box.left) / metrics.tmAveCharWidth));
  return layout;
}

int TextColumns(std::u16string_view text) {
  int columns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      columns += Columns(Combine(text[i], text[i + 1]));
      ++i;
    } else {
      columns += Columns(text[i]);
    }
  }
  return columns;
}

TextPager::TextPager(const TextLayout& layout, PageSink sink) : layout_(layout), sink_(std::move(sink)) {}

void TextPager::EndPage() {
  sink_(std::move(page_));
  page_.clear();
  ++pages_;
}

void TextPager::PushRow() {
  // A full page goes out only when another row needs room, so text that exactly fills a page is
  // not followed by an empty one.
  if (static_cast<int>(page_.size()) == layout_.lines) EndPage();
  page_.push_back(std::move(row_));
  row_.clear();
  rowColumns_ = 0;
  lineHasRows_ = true;
}

// A character that does not fit the row any more starts the next one; marks stay with the
// character before them.
void TextPager::Put(std::u16string_view character, int columns) {
  // Only a character with a width can wrap, and never from a row with no columns used, so a wide
  // character still gets out when the layout has a single column.
  if (columns > 0 && rowColumns_ > 0 && rowColumns_ + columns > layout_.columns) PushRow();
  row_.append(character);
  rowColumns_ += columns;
  lineColumns_ += columns;
}

void TextPager::Continue(std::u16string_view piece) {
  size_t i = 0;
  while (i < piece.size()) {
    if (highSurrogate_ == 0 && OneColumn(piece[i])) {
      // A stretch of them fills the rows a row at a time.
      size_t end = i;
      while (end < piece.size() && OneColumn(piece[end])) ++end;
      while (i < end) {
        // Not just equality, because a two-column character in a one-column layout leaves the row
        // over its limit.
        if (rowColumns_ >= layout_.columns) PushRow();
        const size_t take = std::min(end - i, static_cast<size_t>(layout_.columns - rowColumns_));
        row_.append(piece.substr(i, take));
        rowColumns_ += static_cast<int>(take);
        lineColumns_ += static_cast<int>(take);
        i += take;
      }
      continue;
    }
    const char16_t unit = piece[i++];
    if (highSurrogate_ != 0) {
      const char16_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (IsLowSurrogate(unit)) {
        const char16_t pair[] = {high, unit};
        Put({pair, 2}, Columns(Combine(high, unit)));
        continue;
      }
      // The high half had no partner, so it goes out alone as one column, just as TextColumns
      // counts it; the current unit is then handled below in its own right.
      Put({&high, 1}, 1);
    }
    if (IsHighSurrogate(unit)) {
      highSurrogate_ = unit;
    } else if (unit == kFormFeed) {
      // The text after a form feed starts the next page as a line of its own.
      if (!row_.empty()) PushRow();
      // Ends the page even when it holds no rows, so two form feeds in a row leave a blank page
      // between them.
      EndPage();
      lineColumns_ = 0;
      lineHasRows_ = true;
    } else if (unit == u'\t') {
      // Stops count from the start of the line and not of the wrapped row: after 10 columns a tab
      // adds 8 - 2 = 6 blanks, after 8 it adds 8.
      for (int blank = kTabStop - lineColumns_ % kTabStop; blank > 0; --blank) Put(u" ", 1);
    } else if (unit != u'\r') {
      Put({&unit, 1}, Columns(unit));
    }
  }
}

void TextPager::EndLine() {
  if (highSurrogate_ != 0) {
    const char16_t high = highSurrogate_;
    highSurrogate_ = 0;
    Put({&high, 1}, 1);
  }
  // An empty line is an empty row; a line that ended in a form feed adds none.
  if (!row_.empty() || !lineHasRows_) PushRow();
  lineColumns_ = 0;
  lineHasRows_ = false;
}

void TextPager::Add(std::u16string_view line) {
  Continue(line);
  EndLine();
}

void TextPager::Finish() {
  // Closes a line that came through Continue without its EndLine; after Add there is nothing left
  // to close.
  if (!row_.empty() || highSurrogate_ != 0) EndLine();
  if (!page_.empty() || pages_ == 0) EndPage();
}

std::vector<std::vector<std::u16string>> Paginate(const TextDocument& document, const TextLayout& layout) {
  std::vector<std::vector<std::u16string>> pages;
  TextPager pager(layout, [&](std::vector<std::u16string>&& lines) { pages.push_back(std::move(lines)); });
  for (const std::u16string& line : document.lines) pager.Add(line);
  pager.Finish();
  return pages;
}

void DrawTextPage(HDC hdc, const TextLayout& layout, const std::vector<std::u16string>& lines) {
  const HFONT font = CreateFontIndirectW(&layout.font);
  if (font == nullptr) throw Failure("cannot create the text font on the printer");
  const HGDIOBJ previousFont = SelectObject(hdc, font);
  // Transparent mode keeps the character cells from painting over what is already on the page.
  const int previousMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF previousColor = SetTextColor(hdc, RGB(0, 0, 0));
  int y = layout.box.top;
  for (const std::u16string& line : lines) {
    if (!line.empty()) TextOutW(hdc, layout.box.left, y, line.c_str(), static_cast<int>(line.size()));
    y += layout.lineHeight;
  }
  SetTextColor(hdc, previousColor);
  SetBkMode(hdc, previousMode);
  SelectObject(hdc, previousFont);
  DeleteObject(font);
}

}  // namespace qvx
