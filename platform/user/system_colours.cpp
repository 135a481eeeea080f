// The system's colours and their brushes, which belong to the platform and are never deleted.
#include <wingdi.h>
#include <winuser.h>

#include <array>

namespace {

// Answers colour and brush requests from one table, so a brush has the same colour that
// GetSysColor reports for its index. Indices 0 to 30 are accepted, and those the table does not
// name get a light grey.
constexpr int kColours = 31;

COLORREF Colour(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return RGB(240, 240, 240);
  }
}

}  // namespace

extern "C" {

// An index out of range gives 0, which is also black, so the result alone does not reveal a bad
// index.
DWORD WINAPI GetSysColor(int nIndex) { return nIndex >= 0 && nIndex < kColours ? Colour(nIndex) : 0; }

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= kColours) return nullptr;
  // Made once, on the first valid request, then shared by later callers.
  static const std::array<HBRUSH, kColours> brushes = [] {
    std::array<HBRUSH, kColours> made{};
    for (int i = 0; i < kColours; ++i) made[static_cast<size_t>(i)] = CreateSolidBrush(Colour(i));
    return made;
  }();
  return brushes[static_cast<size_t>(nIndex)];
}

}  // extern "C"
