// Text output and measurement.
#include <wingdi.h>
#include <winbase.h>
#include <winerror.h>

#include <cmath>

#include "gdi/drawing_paint.h"
#include "base/unicode.h"
#include "gdi/text_draw.h"

namespace qvx::gdi {
namespace {

PathPoint Offset(PathPoint p, PathPoint direction, double distance) {
  return {p.x + direction.x * distance, p.y + direction.y * distance};
}

}  // namespace

// Lays the text out, turns the alignment into a baseline origin, moves the current position if
// asked, and only then looks at where the output goes. The position therefore moves even when the
// text joins a path or there is no surface to paint on.
bool DrawTextLine(DrawingContext& context, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
                  const INT* dx) {
  std::shared_ptr<const FontInstance> font = context.Font();
  if (font == nullptr) return false;
  DrawingState& state = context.state;
  GlyphRun run = LayoutText(font, text, dx);
  const UINT align = state.textAlign;
  const bool updateCp = (align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the caller's x and y are ignored.
  const POINT reference = updateCp ? state.position : POINT{x, y};
  const PathPoint along = run.Along();
  const PathPoint down = run.Down();
  // Rounding here keeps the alignment shift and the move of the current position in whole device
  // units.
  const double width = std::round(run.width);
  double shift = 0;
  // TA_CENTER contains the TA_RIGHT bit, so it is compared in full and tested first. A width of
  // 101 shifts centred text by -51.
  if ((align & TA_CENTER) == TA_CENTER) shift = -std::round(width / 2);
  else if ((align & TA_RIGHT) != 0) shift = -width;
  double drop = 0;
  // TA_BASELINE likewise contains the TA_BOTTOM bit. The drop leads from the reference point to
  // the baseline: up by the descent for bottom alignment, down by the ascent for top alignment.
  if ((align & TA_BASELINE) == TA_BASELINE) drop = 0;
  else if ((align & TA_BOTTOM) != 0) drop = -font->Descent();
  else drop = font->Ascent();
  // Both moves follow the text's own axes, so alignment also holds for rotated fonts.
  run.origin = Offset(Offset({static_cast<double>(reference.x), static_cast<double>(reference.y)}, along, shift), down,
                      drop);
  if (updateCp) {
    // The current position moves to the far end of the text from the reference point.
    const double advance = (align & TA_CENTER) == TA_CENTER ? 0 : ((align & TA_RIGHT) != 0 ? -width : width);
    // For unrotated text 40 wide at (100, 50), left alignment moves the position to (140, 50),
    // right alignment to (60, 50), and centring leaves it in place.
    state.position = {reference.x + static_cast<LONG>(std::lround(along.x * advance)),
                      reference.y + static_cast<LONG>(std::lround(along.y * advance))};
  }

  // Inside an open path bracket the outlines are collected and nothing is painted, so the
  // background and the rectangle options have no effect.
  if (context.path.phase == PathBracket::Phase::kOpen) {
    context.path.path.Append(run.Outlines(), {});
    return true;
  }
  DrawingSurface* surface = context.Surface();
  if (surface == nullptr) return true;
  std::optional<Region> clipStorage;
  // clipStorage stays in scope to the end of the function, so a region kept there outlives the
  // uses of clip below.
  const Region* clip = OperationClip(state, rect != nullptr && (options & ETO_CLIPPED) ? rect : nullptr, clipStorage);
  if (rect != nullptr && (options & ETO_OPAQUE)) {
    std::optional<Region> backgroundStorage;
    const RECT r = NormalizedRect(*rect);
    Path box;
    box.AddRectangle(r.left, r.top, r.right, r.bottom);
    // The rectangle bounds its own fill, so only the context's clip is passed here, with or
    // without ETO_CLIPPED.
    surface->Fill(box, state.bkColor, FillRule::kNonZero, OperationClip(state, nullptr, backgroundStorage));
  } else if (state.bkMode == OPAQUE && !run.glyphs.empty()) {
    // An opaque rectangle takes the place of this cell background. Either one goes down before the
    // glyphs, which would otherwise be painted over.
    surface->Fill(run.Cell(), state.bkColor, FillRule::kNonZero, clip);
  }
  if (!run.glyphs.empty()) surface->ShowText(run, state.textColor, clip);
  return true;
}

}  // namespace qvx::gdi

using namespace qvx::gdi;

namespace {

// A null text is accepted when the count is zero, which lets ExtTextOutW fill a rectangle without
// any text.
bool TextArguments(LPCWSTR text, long count) {
  if (count < 0 || (count > 0 && text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || !TextArguments(lpString, c)) return FALSE;
  return DrawTextLine(*context, x, y, 0, nullptr, {lpString, static_cast<size_t>(c)}, nullptr) ? TRUE : FALSE;
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || !TextArguments(lpString, static_cast<long>(c))) return FALSE;
  return DrawTextLine(*context, x, y, options, lprect, {lpString, c}, lpDx) ? TRUE : FALSE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || !TextArguments(lpString, c) || psizl == nullptr) {
    if (psizl == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::shared_ptr<const FontInstance> font = context->Font();
  if (font == nullptr) return FALSE;
  psizl->cx = TextWidth(font, {lpString, static_cast<size_t>(c)});
  // The height comes from the font alone, whatever characters the text holds.
  psizl->cy = font->Height();
  return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr || lptm == nullptr) return FALSE;
  std::shared_ptr<const FontInstance> font = context->Font();
  if (font == nullptr) return FALSE;
  *lptm = font->TextMetrics();
  return TRUE;
}

// The face actually used for the selected font.
int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  DrawingContext* context = ContextOrError(hdc);
  if (context == nullptr) return 0;
  std::shared_ptr<const FontInstance> font = context->Font();
  if (font == nullptr) return 0;
  const std::u16string name = qvx::base::FromUtf8(font->face->Family());
  // Without a buffer the result is the room needed, terminator included: 6 for a five-letter name.
  if (lpName == nullptr) return static_cast<int>(name.size()) + 1;
  if (c <= 0) return 0;
  // One place is kept for the terminator: with c = 4, a five-letter name is cut to three letters
  // and a zero.
  const size_t copied = std::min(name.size(), static_cast<size_t>(c - 1));
  std::char_traits<char16_t>::copy(lpName, name.data(), copied);
  lpName[copied] = 0;
  return static_cast<int>(copied);
}

}  // extern "C"
