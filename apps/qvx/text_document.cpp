#include "text_document.h"

#include <winbase.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "command.h"
#include "text_codes.h"

namespace qvx {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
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

TextDocument DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::Detect) encoding = IsUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  if (encoding == TextEncoding::Utf8 && bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  // Line ends are single bytes in both encodings and never inside a UTF-8 sequence, so the bytes
  // split into lines before they are decoded.
  const auto decode = [encoding](std::string_view line) {
    return encoding == TextEncoding::Windows1252 ? FromAnsi(line) : FromUtf8(line);
  };
  TextDocument document;
  size_t start = 0;
  for (size_t at = 0; at < bytes.size();) {
    const char c = bytes[at];
    if (c != '\n' && c != '\r') {
      ++at;
      continue;
    }
    document.lines.push_back(decode(bytes.substr(start, at - start)));
    at += c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    start = at;
  }
  if (start < bytes.size()) document.lines.push_back(decode(bytes.substr(start)));
  return document;
}

TextDocument ReadTextDocument(const std::filesystem::path& path, TextEncoding encoding) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path.string() + ": cannot read the document");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw Failure(path.string() + ": cannot read the document");
  return DecodeText(bytes, encoding);
}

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

std::vector<std::vector<std::u16string>> Paginate(const TextDocument& document, const TextLayout& layout) {
  std::vector<std::vector<std::u16string>> pages(1);
  const auto add = [&](std::u16string line) {
    if (static_cast<int>(pages.back().size()) == layout.lines) pages.emplace_back();
    pages.back().push_back(std::move(line));
  };
  // A long line wraps at the layout's columns.
  const auto addWrapped = [&](const std::u16string& line) {
    for (size_t at = 0; at < line.size(); at += static_cast<size_t>(layout.columns))
      add(line.substr(at, static_cast<size_t>(layout.columns)));
  };
  for (const std::u16string& source : document.lines) {
    std::u16string_view rest = source;
    // Each form feed ends the page; the text after it starts the next one.
    for (size_t feed = rest.find(kFormFeed); feed != std::u16string_view::npos; feed = rest.find(kFormFeed)) {
      if (feed > 0) addWrapped(ExpandTabs(rest.substr(0, feed)));
      pages.emplace_back();
      rest.remove_prefix(feed + 1);
    }
    const std::u16string line = ExpandTabs(rest);
    if (line.empty()) {
      if (rest.size() == source.size()) add(u"");
      continue;
    }
    addWrapped(line);
  }
  if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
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
