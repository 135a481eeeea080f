#include "text_document.h"

#include <winbase.h>

#include <algorithm>
#include <fstream>

#include "command.h"
#include "text_codes.h"

namespace qvx {
namespace {

constexpr int kPointSize = 10;
constexpr int kTabStop = 8;
constexpr char16_t kFormFeed = u'\f';
constexpr const char16_t* kFace = u"Liberation Mono";

std::u16string ExpandTabs(std::u16string_view line) {
  std::u16string expanded;
  for (const char16_t c : line) {
    if (c == u'\t') {
      expanded.append(kTabStop - expanded.size() % kTabStop, u' ');
    } else if (c != u'\r') {
      expanded.push_back(c);
    }
  }
  return expanded;
}

}  // namespace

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
  layout.font.lfHeight = -MulDiv(kPointSize, dpiY, 72);
  layout.font.lfWeight = FW_NORMAL;
  layout.font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(layout.font.lfFaceName, kFace, LF_FACESIZE);
  layout.box = box;

  TEXTMETRICW metrics{};
  const HFONT font = CreateFontIndirectW(&layout.font);
  const HGDIOBJ previous = SelectObject(hdc, font);
  const bool measured = GetTextMetricsW(hdc, &metrics) != 0;
  SelectObject(hdc, previous);
  DeleteObject(font);
  if (!measured || metrics.tmHeight <= 0 || metrics.tmAveCharWidth <= 0)
    throw Failure("cannot measure the text font on the printer");
  layout.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  layout.lines = std::max(1, static_cast<int>((box.bottom - box.top) / layout.lineHeight));
  layout.columns = std::max(1, static_cast<int>((box.right - box.left) / metrics.tmAveCharWidth));
  return layout;
}

TextPager::TextPager(const TextLayout& layout, PageSink sink) : layout_(layout), sink_(std::move(sink)) {}

void TextPager::EndPage() {
  sink_(std::move(page_));
  page_.clear();
  ++pages_;
}

// A long line wraps at the layout's columns.
void TextPager::AddWrapped(const std::u16string& line) {
  for (size_t at = 0; at < line.size(); at += static_cast<size_t>(layout_.columns)) {
    if (static_cast<int>(page_.size()) == layout_.lines) EndPage();
    page_.push_back(line.substr(at, static_cast<size_t>(layout_.columns)));
  }
}

void TextPager::Add(std::u16string_view source) {
  std::u16string_view rest = source;
  // Each form feed ends the page; the text after it starts the next one.
  for (size_t feed = rest.find(kFormFeed); feed != std::u16string_view::npos; feed = rest.find(kFormFeed)) {
    if (feed > 0) AddWrapped(ExpandTabs(rest.substr(0, feed)));
    EndPage();
    rest.remove_prefix(feed + 1);
  }
  const std::u16string line = ExpandTabs(rest);
  if (!line.empty()) {
    AddWrapped(line);
  } else if (rest.size() == source.size()) {
    if (static_cast<int>(page_.size()) == layout_.lines) EndPage();
    page_.emplace_back();
  }
}

void TextPager::Finish() {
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
