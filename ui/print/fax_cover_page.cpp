/*
 * Prints the fax cover as an extra page with GDI calls and two pieces of raw PostScript.
 * PrintFaxCoverPage checks its input, opens the page, derives the layout from the physical page
 * size, creates fonts and pens, then moves a y position down from the title to the bottom rule.
 * CoverPage draws the labels and rules, while PassThrough sends the PostScript that marks the page
 * and shows the page count. The labels share one text buffer, so each is drawn before the next is
 * loaded.
 */
#include "fax_cover_page.h"

#include <winbase.h>
#include <winuser.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "module_state.h"
#include "panelkit_ids.h"
#include "private_escape.h"

namespace panelkit {

namespace {

// Characters for one label together with its value, including the terminator.
constexpr int kTextCapacity = 2048;
// Bytes for the filled-in page count PostScript, including the terminator.
constexpr int kPageCountCapacity = 512;

constexpr char kCoverPageMarker[] =
    "%%Make this page the Fax Cover page: \r\n statusdict /setcoverpage known \n"
    " {statusdict begin true setcoverpage end} if \n";

// Shows the printer's own pages-printed counter where it has one, else the count passed in. Its
// coordinates are the page's device units, y downward, hence the flip before showing text.
constexpr char kPageCountFormat[] =
    "%d %d moveto \n gsave\n -1 1 scale\n 180 rotate\n /Helvetica findfont\n%d scalefont\nsetfont\n"
    " /strPP 10 string def \n statusdict /pagesprinted known \n"
    " {statusdict begin pagesprinted strPP cvs show end}  {%d strPP cvs show} ifelse \n"
    " grestore\n currentdict /strPP undef \n";

constexpr COLORREF kBlack = RGB(0, 0, 0);

// PostScript straight to the printer: a 16-bit little-endian byte count, then the bytes.
void PassThrough(HDC hdc, const char* postscript, size_t length) {
  // The count field has 16 bits, so anything beyond 65535 bytes is cut off. A length of 300 is
  // stored as the bytes 0x2C and 0x01.
  const auto count = static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX));
  std::unique_ptr<char[]> input(new (std::nothrow) char[count + 2u]);
  // Without memory nothing is sent and the caller is not told; the rest of the page is still
  // drawn.
  if (input == nullptr) return;
  input[0] = static_cast<char>(count & 0xFF);
  input[1] = static_cast<char>(count >> 8);
  std::memcpy(input.get() + 2, postscript, count);
  ExtEscape(hdc, PASSTHROUGH, count + 2, input.get(), 0, nullptr);
}

// The drawing state of the page under construction.
class CoverPage {
 public:
  CoverPage(HDC hdc, WCHAR* text) : hdc_(hdc), text_(text) {}

  // Label, then value cut to the room left in the text buffer; drawn at the current position.
  void DrawLabel(int x, int y, UINT label, const WCHAR* value = nullptr) {
    int length = LoadStringW(ModuleInstance(), label, text_, kTextCapacity);
    if (length < 0) length = 0;
    if (value != nullptr) {
      // The room includes the terminator: after a label of 18 characters, 2030 places are left, so
      // at most 2029 characters of the value are kept.
      lstrcpynW(text_ + length, value, kTextCapacity - length);
      length = lstrlenW(text_);
    }
    MoveToEx(hdc_, x, y, nullptr);
    // The device context must be in TA_UPDATECP mode. TextOutW then ignores its 0, 0 and starts at
    // the position set by MoveToEx.
    TextOutW(hdc_, 0, 0, text_, length);
  }

  void DrawRule(int left, int right, int y) {
    MoveToEx(hdc_, left, y, nullptr);
    LineTo(hdc_, right, y);
  }

  // The previous object is not returned; PrintFaxCoverPage saves the original font and pen itself.
  void Use(HGDIOBJ object) { SelectObject(hdc_, object); }

 private:
  HDC hdc_;
  WCHAR* text_;
};

LOGFONTW CoverFont(LONG height, LONG weight, bool italic, const WCHAR* face, BYTE charSet) {
  LOGFONTW font{};
  // Callers pass a negative height, which GDI takes as the character height without internal
  // leading.
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic ? 1 : 0;
  font.lfCharSet = charSet;
  font.lfPitchAndFamily = FF_SWISS;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return font;
}

// The character set of the fonts, string 24 read as a decimal number.
BYTE CoverCharSet() {
  WCHAR digits[16] = {};
  LoadStringW(ModuleInstance(), IDS_FAX_FONT_CHARSET, digits, 16);
  int value = 0;
  // Stops at the first character that is no digit: "204" builds up as 2, 20, 204. A missing string
  // leaves the buffer empty and gives 0, which is ANSI_CHARSET.
  for (const WCHAR* digit = digits; *digit >= u'0' && *digit <= u'9'; ++digit) value = value * 10 + (*digit - u'0');
  return static_cast<BYTE>(value);
}

}  // namespace

bool PrintFaxCoverPage(HDC hdc, HANDLE printer, const PluginDevmode* record, const DEVMODEW* publicDevmode,
                       int sheetCount) {
  // Refused before the page is opened, so the job is untouched. Only the low three bits of
  // coverParts select blocks; with none of them set there is nothing to print.
  if (hdc == nullptr || printer == nullptr || record == nullptr || publicDevmode == nullptr ||
      (record->faxCover.coverParts & 7) == 0 || sheetCount < 0) {
    return false;
  }
  std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[kTextCapacity]());
  if (text == nullptr) return false;
  const FaxCoverInfo& fax = record->faxCover;

  const int coverFollows = 1;
  // Sent ahead of StartPage, so the mode is already set when the page opens.
  ExtEscape(hdc, ESCAPE_SET_COVER_PAGE_MODE, sizeof(coverFollows), reinterpret_cast<LPCSTR>(&coverFollows), 0, nullptr);
  StartPage(hdc);
  // The array's terminating zero is left out of the count and does not reach the printer.
  PassThrough(hdc, kCoverPageMarker, sizeof(kCoverPageMarker) - 1);

  int W = GetDeviceCaps(hdc, PHYSICALWIDTH);
  int H = GetDeviceCaps(hdc, PHYSICALHEIGHT);
  // The device may report its size without regard to the orientation. A landscape job with 5100 by
  // 6600 units is laid out as 6600 by 5100.
  if ((publicDevmode->dmOrientation == DMORIENT_LANDSCAPE && W < H) ||
      (publicDevmode->dmOrientation == DMORIENT_PORTRAIT && W > H)) {
    std::swap(W, H);
  }
  // The layout scales with the page. At 5100 by 6600 units, mx is 255, my 330, ls 220, in 165 and
  // rx 4590.
  const int mx = W / 20;
  const int my = H / 20;
  const int ls = H / 30;
  const int in = H / 40;
  const int rx = W - 2 * (W / 20);
  const int m = std::min(W, H);
  const int dpi = GetDeviceCaps(hdc, LOGPIXELSX);

  WCHAR face[LF_FACESIZE] = {};
  LoadStringW(ModuleInstance(), IDS_FAX_FONT_FACE, face, LF_FACESIZE);
  const BYTE charSet = CoverCharSet();
  // Sizes in points, taken from the shorter side so that turning the page does not change them.
  // With m at 5100 they are 17 for labels and 12 for body text.
  const int s1 = m / 300;
  const int s2 = m / 400;
  // MulDiv turns points into device units with rounding: 5100 / 200 is 25 points, which at 600 dpi
  // makes 208 units.
  const LOGFONTW titleFont = CoverFont(-MulDiv(m / 200, dpi, 72), 800, true, face, charSet);
  const LOGFONTW labelFont = CoverFont(-MulDiv(s1, dpi, 72), FW_BOLD, false, face, charSet);
  const LOGFONTW bodyFont = CoverFont(-MulDiv(s2, dpi, 72), FW_NORMAL, false, face, charSet);
  const std::array<HGDIOBJ, 5> objects = {CreateFontIndirectW(&titleFont), CreateFontIndirectW(&labelFont),
                                          CreateFontIndirectW(&bodyFont), CreatePen(PS_SOLID, s1, kBlack),
                                          CreatePen(PS_SOLID, m / 500, kBlack)};
  const auto release = [&objects] {
    for (const HGDIOBJ object : objects) {
      if (object != nullptr) DeleteObject(object);
    }
  };
  // One missing object is enough to give up. The page is already open, so it is ended here and
  // stays in the job with no text drawn on it.
  if (std::find(objects.begin(), objects.end(), nullptr) != objects.end()) {
    release();
    EndPage(hdc);
    return false;
  }
  const auto [title, label, body, thickPen, thinPen] = objects;

  // CoverPage::DrawLabel depends on this mode; the old alignment, font and pen are kept for the
  // end.
  const UINT previousAlign = SetTextAlign(hdc, TA_UPDATECP);
  const HGDIOBJ previousFont = SelectObject(hdc, title);
  const HGDIOBJ previousPen = SelectObject(hdc, thickPen);
  CoverPage page(hdc, text.get());

  page.DrawLabel(mx, my, IDS_FAX_COVER_TITLE);
  int y = 2 * my;
  page.DrawRule(mx, rx, y);
  y += my;
  page.Use(label);
  page.DrawLabel(mx, y, IDS_FAX_PAGES_TO_FOLLOW);

  page.Use(body);
  const int pagesLabelLength = LoadStringW(ModuleInstance(), IDS_FAX_PAGES_TO_FOLLOW, text.get(), kTextCapacity);
  SIZE pagesLabel{};
  GetTextExtentPoint32W(hdc, text.get(), std::max(pagesLabelLength, 0), &pagesLabel);
  const int L = MulDiv(s1, dpi, 72);
  char pageCount[kPageCountCapacity];
  const int pageCountLength =
      std::snprintf(pageCount, sizeof(pageCount), kPageCountFormat, mx + MulDiv(pagesLabel.cx, L, 72),
                    y + MulDiv(pagesLabel.cy, L, 72) / 2, MulDiv(s2, dpi, 72), sheetCount);
  if (pageCountLength > 0) {
    // snprintf returns the length the full text would have had, so it is limited to the 511
    // characters that the buffer can hold.
    PassThrough(hdc, pageCount, std::min<size_t>(static_cast<size_t>(pageCountLength), sizeof(pageCount) - 1));
  }

  y += ls;
  page.Use(thinPen);
  page.DrawRule(mx, rx, y);
  y += ls;

  // Every block keeps its place whether it is shown or not.
  const bool recipient = (fax.coverParts & 1) != 0;
  const bool sender = (fax.coverParts & 2) != 0;
  const bool comments = (fax.coverParts & 4) != 0;
  int x = mx + in;
  if (recipient) {
    page.Use(label);
    page.DrawLabel(mx, y, IDS_FAX_TO);
  }
  // The steps in y stand outside the conditions; moving one inside would shift the blocks below
  // whenever this one is hidden.
  y += my;
  if (recipient) {
    page.Use(body);
    page.DrawLabel(x, y, IDS_FAX_RECIPIENT_NAME, fax.recipientName);
  }
  y += ls;
  if (recipient) page.DrawLabel(x, y, IDS_FAX_RECIPIENT_FAX, fax.recipientFax);
  y += ls;
  if (recipient) page.DrawRule(mx, rx, y);

  y += ls;
  if (sender) {
    page.Use(label);
    page.DrawLabel(mx, y, IDS_FAX_FROM);
  }
  y += my;
  const std::pair<UINT, const WCHAR*> senderLines[] = {
      {IDS_FAX_SENDER_NAME, fax.senderName},   {IDS_FAX_SENDER_COMPANY, fax.senderCompany},
      {IDS_FAX_SENDER_ADDRESS, fax.senderAddress}, {IDS_FAX_SENDER_FAX, fax.senderFax},
      {IDS_FAX_SENDER_VOICE, fax.senderVoice}, {IDS_FAX_SENDER_EMAIL, fax.senderEmail},
  };
  if (sender) page.Use(body);
  for (size_t line = 0; line < std::size(senderLines); ++line) {
    // The first line uses the y already reached, so six lines take five steps; the step after the
    // loop leads to the rule.
    if (line > 0) y += ls;
    if (sender) page.DrawLabel(x, y, senderLines[line].first, senderLines[line].second);
  }
  y += ls;
  if (sender) page.DrawRule(mx, rx, y);

  y += ls;
  if (comments) {
    page.Use(label);
    page.DrawLabel(mx, y, IDS_FAX_COMMENTS);
  }
  x = mx + in;
  y += my;
  if (comments) {
    page.Use(body);
    // DrawTextW places text by its rectangle and needs this mode; with TA_UPDATECP still on, the
    // current position would decide instead.
    SetTextAlign(hdc, TA_NOUPDATECP);
    RECT box;
    // As x is mx + in, the right edge comes to rx - in, so the box is set in equally from both
    // ends of the rules: 420 to 4425 in the example above. Its lower edge is the bottom rule.
    SetRect(&box, x, y, x - 2 * in - mx + rx, H - my);
    // Breaks lines between words and clips at the box, so long comments end at the bottom rule and
    // do not run on to another page.
    DrawTextW(hdc, fax.comments, -1, &box, DT_WORDBREAK);
  }

  y = H - my;
  page.Use(thickPen);
  page.DrawRule(mx, rx, y);

  // The old objects are selected back first, because GDI does not delete a font or pen properly
  // while it is selected into a device context.
  SelectObject(hdc, previousFont);
  SelectObject(hdc, previousPen);
  SetTextAlign(hdc, previousAlign);
  release();
  EndPage(hdc);
  return true;
}

}  // namespace panelkit
